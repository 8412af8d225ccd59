// Runs a fuzz target (LLVMFuzzerTestOneInput) without libFuzzer: first every
// file of the seed corpus as it stands, then a fixed number of mutations of
// them drawn from a fixed seed, so that a failure comes back on every run and
// on every machine. Coverage-guided runs for hours use the libFuzzer build
// instead (tools/fuzz); this one keeps every reader honest in each test run.
//
//   NAME_fuzzer [-runs=N] [-seed=S] [-max_total_time=SECONDS] [-timeout=SECONDS]
//               [-max_len=BYTES] CORPUS_DIR_OR_FILE...
//
// An input that crashes, hangs past the timeout or needs more than 256 MB is
// written to "fuzz-failure-NAME" in the working folder before the run ends,
// ready to be kept as a regression case.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

#if defined(__SANITIZE_ADDRESS__)
#define VELMIRA_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMIRA_FUZZ_ASAN 1
#endif
#endif

namespace {

constexpr size_t kMemoryLimit = size_t{256} << 20;

// What the signal handlers need: the input being run and where to put it.
const uint8_t* g_current = nullptr;
size_t g_currentSize = 0;
char g_failurePath[512] = "fuzz-failure";

void WriteText(const char* text) {
  ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

// Async-signal-safe: open, write and close only.
void SaveCurrentInput() {
  if (!g_current && g_currentSize) return;
  int fd = open(g_failurePath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  size_t done = 0;
  while (done < g_currentSize) {
    ssize_t n = write(fd, g_current + done, g_currentSize - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  WriteText("fuzz: the failing input is in ");
  WriteText(g_failurePath);
  WriteText("\n");
}

void OnFatalSignal(int number) {
  WriteText(number == SIGALRM ? "fuzz: an input ran past the timeout\n" : "fuzz: fatal signal\n");
  SaveCurrentInput();
  if (number == SIGALRM) _exit(70);
  ::signal(number, SIG_DFL);
  raise(number);
}

void OnSanitizerDeath() { SaveCurrentInput(); }

void InstallHandlers() {
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
#ifdef VELMIRA_FUZZ_ASAN
  // The sanitizer reports faults itself and then calls the death callback.
  for (int number : {SIGABRT, SIGALRM}) sigaction(number, &action, nullptr);
#else
  for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM}) {
    sigaction(number, &action, nullptr);
  }
#endif
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(OnSanitizerDeath);
}

struct Options {
  uint64_t runs = 1000;
  uint32_t seed = 1;
  double maxTotalSeconds = 0;  // 0: no limit
  unsigned timeoutSeconds = 10;
  size_t maxLength = 0;  // 0: twice the largest seed, at least 4096
  std::vector<std::string> corpus;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&](std::string_view name, auto* out) {
      if (arg.substr(0, name.size()) != name) return false;
      *out = static_cast<std::remove_pointer_t<decltype(out)>>(
          std::strtod(std::string(arg.substr(name.size())).c_str(), nullptr));
      return true;
    };
    if (value("-runs=", &options->runs) || value("-seed=", &options->seed) ||
        value("-max_total_time=", &options->maxTotalSeconds) ||
        value("-timeout=", &options->timeoutSeconds) || value("-max_len=", &options->maxLength)) {
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "fuzz: unknown option %s\n", argv[i]);
      return false;
    }
    options->corpus.emplace_back(arg);
  }
  return true;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every regular file named or inside a named folder, in name order.
bool LoadCorpus(const std::vector<std::string>& names, std::vector<std::vector<uint8_t>>* corpus) {
  std::vector<std::filesystem::path> files;
  for (const std::string& name : names) {
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(name, ec)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else if (std::filesystem::is_regular_file(name, ec)) {
      files.emplace_back(name);
    } else {
      std::fprintf(stderr, "fuzz: no corpus at %s\n", name.c_str());
      return false;
    }
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) corpus->push_back(ReadFile(file));
  return true;
}

// Values that sit on the edges readers get wrong.
constexpr uint8_t kInterestingBytes[] = {0,   1,   2,   3,   0x7f, 0x80, 0xff, '0', '9', 'F',
                                         '-', '+', ' ', '\t', '\r', '\n', ';', ',', '=', '.',
                                         '{', '}', '(', ')', '[',  ']',  '"', '<', '>', '/'};
constexpr uint32_t kInterestingWords[] = {0,          1,          0x7f,       0x80,      0xff,
                                          0x100,      0x7fff,     0x8000,     0xffff,    0x10000,
                                          0x7fffffff, 0x80000000, 0xfffffffe, 0xffffffff};
constexpr const char* kInterestingNumbers[] = {"0",          "-1",          "255",   "256",
                                               "2147483647", "2147483648",  "-2147483649",
                                               "4294967295", "4294967296",  "99999999999999999999",
                                               "1e38",       "-1e39",       "nan",   "0x"};

class Mutator {
 public:
  Mutator(uint32_t seed, const std::vector<std::vector<uint8_t>>& corpus, size_t maxLength)
      : rng_(seed), corpus_(corpus), maxLength_(maxLength) {}

  std::vector<uint8_t> Next() {
    // Half the time the last mutant is mutated further, so changes stack.
    if (last_.empty() || Below(2) == 0) last_ = corpus_[Below(corpus_.size())];
    const int steps = 1 + static_cast<int>(Below(6));
    for (int i = 0; i < steps; ++i) Mutate(&last_);
    if (last_.size() > maxLength_) last_.resize(maxLength_);
    return last_;
  }

 private:
  size_t Below(size_t n) { return n ? static_cast<size_t>(rng_() % n) : 0; }

  void Mutate(std::vector<uint8_t>* d) {
    const size_t n = d->size();
    switch (Below(12)) {
      case 0:
        if (n) (*d)[Below(n)] ^= static_cast<uint8_t>(1u << Below(8));
        break;
      case 1:
        if (n) (*d)[Below(n)] = kInterestingBytes[Below(sizeof kInterestingBytes)];
        break;
      case 2:
        if (n) (*d)[Below(n)] = static_cast<uint8_t>(rng_());
        break;
      case 3: {  // erase a run
        if (!n) break;
        size_t at = Below(n), count = 1 + Below(std::min<size_t>(n - at, 32));
        d->erase(d->begin() + at, d->begin() + at + count);
        break;
      }
      case 4: {  // insert a run of one byte
        size_t count = 1 + Below(Below(8) == 0 ? 4096 : 16);
        uint8_t b = Below(2) ? kInterestingBytes[Below(sizeof kInterestingBytes)]
                             : static_cast<uint8_t>(rng_());
        d->insert(d->begin() + Below(n + 1), count, b);
        break;
      }
      case 5: {  // copy a piece of the input elsewhere in it
        if (!n) break;
        size_t from = Below(n), count = 1 + Below(std::min<size_t>(n - from, 64));
        std::vector<uint8_t> piece(d->begin() + from, d->begin() + from + count);
        d->insert(d->begin() + Below(n + 1), piece.begin(), piece.end());
        break;
      }
      case 6: {  // a piece of another corpus input
        const std::vector<uint8_t>& other = corpus_[Below(corpus_.size())];
        if (other.empty()) break;
        size_t from = Below(other.size()), count = 1 + Below(std::min<size_t>(other.size() - from, 128));
        d->insert(d->begin() + Below(n + 1), other.begin() + from, other.begin() + from + count);
        break;
      }
      case 7:
        if (n) d->resize(Below(n));
        break;
      case 8: {  // a binary word, either byte order
        if (n < 2) break;
        uint32_t w = kInterestingWords[Below(std::size(kInterestingWords))];
        if (Below(4) == 0) w += static_cast<uint32_t>(Below(5)) - 2;
        size_t width = Below(2) ? 4 : 2;
        if (n < width) width = n;
        size_t at = Below(n - width + 1);
        bool big = Below(2) == 0;
        for (size_t k = 0; k < width; ++k) {
          size_t shift = 8 * (big ? width - 1 - k : k);
          (*d)[at + k] = static_cast<uint8_t>(w >> shift);
        }
        break;
      }
      case 9: {  // a number written out, over a run of digits or anywhere
        const char* text = kInterestingNumbers[Below(std::size(kInterestingNumbers))];
        size_t at = Below(n + 1), end = at;
        while (end < n && (*d)[end] >= '0' && (*d)[end] <= '9') ++end;
        d->erase(d->begin() + at, d->begin() + end);
        d->insert(d->begin() + at, text, text + std::strlen(text));
        break;
      }
      case 10:
        if (n) std::swap((*d)[Below(n)], (*d)[Below(n)]);
        break;
      case 11: {  // repeat a piece many times: counts and nesting grow
        if (!n) break;
        size_t from = Below(n), count = 1 + Below(std::min<size_t>(n - from, 8));
        std::vector<uint8_t> piece(d->begin() + from, d->begin() + from + count);
        size_t times = 2 + Below(64);
        std::vector<uint8_t> run;
        for (size_t k = 0; k < times; ++k) run.insert(run.end(), piece.begin(), piece.end());
        d->insert(d->begin() + from, run.begin(), run.end());
        break;
      }
    }
  }

  std::mt19937 rng_;
  const std::vector<std::vector<uint8_t>>& corpus_;
  size_t maxLength_;
  std::vector<uint8_t> last_;
};

#ifndef VELMIRA_FUZZ_ASAN
long BaselineRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
long g_baselineRssKb = 0;
#endif

// One input in a heap block of exactly its size, so that a read past it is
// caught by the sanitizers.
bool RunOne(const std::vector<uint8_t>& input, unsigned timeoutSeconds) {
  uint8_t* copy = static_cast<uint8_t*>(std::malloc(input.size() ? input.size() : 1));
  if (!input.empty()) std::memcpy(copy, input.data(), input.size());
  g_current = copy;
  g_currentSize = input.size();
  alarm(timeoutSeconds);
  LLVMFuzzerTestOneInput(copy, input.size());
  alarm(0);
  bool ok = true;
#ifndef VELMIRA_FUZZ_ASAN
  // The peak grows only: an input that pushed it past the limit is the one.
  if (BaselineRssKb() - g_baselineRssKb > static_cast<long>(kMemoryLimit >> 10)) {
    WriteText("fuzz: an input needed more than 256 MB\n");
    SaveCurrentInput();
    ok = false;
  }
#endif
  std::free(copy);
  g_current = nullptr;
  g_currentSize = 0;
  return ok;
}

}  // namespace

#ifndef VELMIRA_FUZZ_ASAN
// One allocation beyond the limit is a reader that trusted a count from its
// input; the sanitizer build reports the same through max_allocation_size_mb.
void* operator new(size_t size) {
  if (size > kMemoryLimit) {
    WriteText("fuzz: an allocation of more than 256 MB\n");
    SaveCurrentInput();
    std::abort();
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#endif

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) return 2;
  const std::string name = std::filesystem::path(argv[0]).filename().string();
  std::snprintf(g_failurePath, sizeof g_failurePath, "fuzz-failure-%s", name.c_str());

  std::vector<std::vector<uint8_t>> corpus;
  if (!LoadCorpus(options.corpus, &corpus)) return 2;
  corpus.emplace_back();  // the empty input is always tried
  size_t largest = 0;
  for (const auto& input : corpus) largest = std::max(largest, input.size());
  if (options.maxLength == 0) options.maxLength = std::max<size_t>(4096, 2 * largest);

  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  InstallHandlers();
#ifndef VELMIRA_FUZZ_ASAN
  g_baselineRssKb = BaselineRssKb();
#endif

  const auto start = std::chrono::steady_clock::now();
  auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (const auto& input : corpus) {
    if (!RunOne(input, options.timeoutSeconds)) return 1;
  }
  Mutator mutator(options.seed, corpus, options.maxLength);
  uint64_t done = 0;
  for (; done < options.runs; ++done) {
    // A slow machine (or a sanitizer build) stops early rather than holding
    // up the test run; the inputs it reaches are the same on every machine.
    if (options.maxTotalSeconds > 0 && seconds() > options.maxTotalSeconds) break;
    if (!RunOne(mutator.Next(), options.timeoutSeconds)) return 1;
  }
  std::printf("fuzz: %s: %zu corpus inputs and %llu of %llu mutations (seed %u) in %.1f s\n",
              name.c_str(), corpus.size(), static_cast<unsigned long long>(done),
              static_cast<unsigned long long>(options.runs), options.seed, seconds());
  return 0;
}
