/*
 * Checks the file stream through its interfaces: each test makes a stream with CreateFileStream,
 * reaches its IPersistFile face to Load a file from a scratch folder in a given mode, then drives
 * the IStream calls. MemoryStream serves as a CopyTo destination that records what it receives.
 * The fixture's Open helper returns the stream whatever Load answered, so the sharing tests can
 * hold or drop streams and see which later opens of the file are refused. The last test reads a
 * bit-file header, built from Field, kPreamble and kStreamKey, through the same kind of stream.
 */
#include "programmer/firmware/file_stream.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/rc_object.h"
#include "framework/step_test_support.h"
#include "programmer/firmware/bit_file_header.h"
#include "programmer/firmware/test_files.h"

namespace {

// A destination that keeps what it is given, at most `accept` bytes per
// write, and counts the writes.
class MemoryStream : public RCObjectRootEx<RCObjectSingleThreadModel>, public InterfaceImpl<IStream> {
 public:
  // accept_ caps each Write, so a cap below the caller's count makes the destination take less
  // than it was offered, which is what CopyTo's short-write case needs.
  explicit MemoryStream(uint32_t accept) : accept_(accept) {}

  HRESULT Read(void*, uint32_t, uint32_t*) override { return E_NOTIMPL; }
  // Takes min(count, accept_) bytes from the front of buffer and reports that number, still with
  // S_OK; it refuses the rest with a short count, not with an error.
  HRESULT Write(const void* buffer, uint32_t count, uint32_t* written) override {
    ++writes;
    const uint32_t n = std::min(count, accept_);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    data.insert(data.end(), bytes, bytes + n);
    if (written) *written = n;
    return S_OK;
  }
  HRESULT Seek(int64_t, uint32_t, uint64_t*) override { return E_NOTIMPL; }
  HRESULT SetSize(uint64_t) override { return E_NOTIMPL; }
  HRESULT CopyTo(IStream*, uint64_t, uint64_t*, uint64_t*) override { return E_NOTIMPL; }
  HRESULT Commit(uint32_t) override { return E_NOTIMPL; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(uint64_t, uint64_t, uint32_t) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(uint64_t, uint64_t, uint32_t) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, uint32_t) override { return E_NOTIMPL; }
  HRESULT Clone(Ref<IStream>*) override { return E_NOTIMPL; }

  // Everything accepted so far, in order; the CopyTo test compares it with the start of the source
  // file.
  std::vector<uint8_t> data;
  // Number of Write calls, which the CopyTo test checks against the number of passes it expects.
  int writes = 0;

 private:
  uint32_t accept_;
};

class FileStreamTest : public ::testing::Test {
 protected:
  // A new stream with the file loaded in mode; the load's result in *hr.
  Ref<IStream> Open(const std::string& path, uint32_t mode, HRESULT* hr) {
    // Load's result goes to *hr instead of being checked, and the stream comes back even after a
    // failed Load, so callers can test refusals; a caller that drops the return releases the
    // stream at once.
    Ref<IStream> stream;
    RequireStep(CreateFileStream(&stream) && stream);
    Ref<IPersistFile> file;
    RequireStep(QueryFace(stream.get(), IID_IPersistFile, &file) && file);
    *hr = file->Load(path, mode);
    return stream;
  }

  // For loads that must work: a failure is recorded with EXPECT_EQ rather than ASSERT, so the test
  // carries on with whatever stream came back.
  Ref<IStream> OpenOk(const std::string& path, uint32_t mode) {
    HRESULT hr = E_FAIL;
    Ref<IStream> stream = Open(path, mode, &hr);
    EXPECT_EQ(hr, S_OK);
    return stream;
  }

  std::string MakeFile(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.File(name);
    WriteFileBytes(path, bytes);
    return path;
  }

  // A fixture member, so gtest builds a new one for each test; MakeFile and the tests place their
  // paths under it through dir_.File.
  ScratchFolder dir_;
};

TEST_F(FileStreamTest, LoadChecksTheModeAndTheFile) {
  const std::string file = MakeFile("a.bin", "abc");
  std::filesystem::create_directory(dir_.File("folder"));
  struct Case {
    const char* name;
    std::string path;
    uint32_t mode;
    HRESULT expected;
  };
  // Only cases with both an access flag and a sharing flag that the stream accepts succeed: plain
  // STGM_READ, whose sharing bits are zero, is refused, as are the odd access and sharing values.
  // A missing file and a folder both give STG_E_ACCESSDENIED, not a not-found code.
  const Case cases[] = {
      {"read, compatibility sharing", file, STGM_READ, E_INVALIDARG},
      {"read, others may read", file, STGM_READ | STGM_SHARE_DENY_WRITE, S_OK},
      {"read, exclusive", file, STGM_READ | STGM_SHARE_EXCLUSIVE, S_OK},
      {"read and write, others may write", file, STGM_READWRITE | STGM_SHARE_DENY_READ, S_OK},
      {"write, deny none", file, STGM_WRITE | STGM_SHARE_DENY_NONE, S_OK},
      {"access 3", file, 0x3 | STGM_SHARE_DENY_NONE, E_INVALIDARG},
      {"sharing 0x50", file, STGM_READ | 0x50, E_INVALIDARG},
      {"missing file", dir_.File("missing.bin"), STGM_READ | STGM_SHARE_DENY_NONE, STG_E_ACCESSDENIED},
      {"folder", dir_.File("folder"), STGM_READ | STGM_SHARE_DENY_NONE, STG_E_ACCESSDENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HRESULT hr = E_FAIL;
    // Each case's stream is released at the end of its loop pass, so the file is never held into
    // the next case.
    Ref<IStream> stream = Open(c.path, c.mode, &hr);
    EXPECT_EQ(hr, c.expected);
  }
}

TEST_F(FileStreamTest, SecondLoadIsRefusedAsInUse) {
  const std::string a = MakeFile("a.bin", "abc");
  const std::string b = MakeFile("b.bin", "defg");
  Ref<IStream> stream = OpenOk(a, STGM_READ | STGM_SHARE_DENY_WRITE);
  Ref<IPersistFile> file;
  ASSERT_TRUE(QueryFace(stream.get(), IID_IPersistFile, &file));
  // A stream that already holds a file refuses a second Load with STG_E_INUSE, and the next line
  // pins that code to its numeric value.
  EXPECT_EQ(file->Load(b, STGM_READ | STGM_SHARE_DENY_WRITE), STG_E_INUSE);
  EXPECT_EQ(static_cast<uint32_t>(STG_E_INUSE), 0x80030100u);
  // Still the first file.
  STATSTG stat;
  // A cbSize of 3 and the name of a.bin show that the refused Load left the first file in place;
  // b.bin holds four bytes.
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.cbSize, 3u);
  EXPECT_EQ(stat.name, a);
}

TEST_F(FileStreamTest, SharingModesKeepOtherOpenersOut) {
  const std::string path = MakeFile("a.bin", "abc");
  constexpr uint32_t kReader = STGM_READ | STGM_SHARE_DENY_WRITE;
  constexpr uint32_t kExclusive = STGM_READ | STGM_SHARE_EXCLUSIVE;
  constexpr uint32_t kWriter = STGM_READWRITE | STGM_SHARE_DENY_WRITE;
  HRESULT hr = E_FAIL;
  {
    // Both readers ask only to read and deny only writing, so they do not conflict. The exclusive
    // opener and the read-write opener below conflict with them and are refused.
    Ref<IStream> first = OpenOk(path, kReader);
    Ref<IStream> second = Open(path, kReader, &hr);
    EXPECT_EQ(hr, S_OK) << "readers that let others read share the file";
    // The returned stream is not kept, so any stream this opens is released straight away and
    // holds nothing against the next check.
    Open(path, kExclusive, &hr);
    EXPECT_EQ(hr, STG_E_ACCESSDENIED);
    Open(path, kWriter, &hr);
    EXPECT_EQ(hr, STG_E_ACCESSDENIED);
    // Asking only to read and denying nothing fits beside readers that deny writing.
    Open(path, STGM_READ | STGM_SHARE_DENY_NONE, &hr);
    EXPECT_EQ(hr, S_OK);
  }
  {
    Ref<IStream> only = OpenOk(path, kExclusive);
    Open(path, kReader, &hr);
    EXPECT_EQ(hr, STG_E_ACCESSDENIED);
    // Creating the file over a held one must not cut it.
    Open(path, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &hr);
    EXPECT_EQ(hr, STG_E_ACCESSDENIED);
    EXPECT_EQ(ReadFileText(path), "abc");
  }
  // Both blocks have ended, so every stream on the file has been released and an exclusive open
  // succeeds again.
  Open(path, kExclusive, &hr);
  EXPECT_EQ(hr, S_OK) << "a released stream gives the file free";
}

TEST_F(FileStreamTest, FacesAnswerTheirIdentifiersAndShareOneCount) {
  Ref<IStream> stream;
  ASSERT_TRUE(CreateFileStream(&stream));
  Ref<IUnknown> unknown;
  ASSERT_TRUE(QueryFace(stream.get(), IID_IUnknown, &unknown));
  // IUnknown and IStream resolve to the same address, and asking the IPersistFile face for IStream
  // leads back to that same object.
  EXPECT_EQ(static_cast<void*>(unknown.get()), static_cast<void*>(stream.get()));
  Ref<IStream> again;
  ASSERT_TRUE(QueryFace(stream.get(), IID_IStream, &again));
  EXPECT_EQ(again.get(), stream.get());
  Ref<IPersistFile> file;
  ASSERT_TRUE(QueryFace(stream.get(), IID_IPersistFile, &file));
  Ref<IStream> back;
  ASSERT_TRUE(QueryFace(file.get(), IID_IStream, &back));
  EXPECT_EQ(back.get(), stream.get());

  // IPersist and ISequentialStream are refused even though IPersistFile and IStream are given, and
  // the out pointer, seeded with a non-null value, is cleared on refusal.
  for (const IID* iid : {&IID_IPersist, &IID_ISequentialStream}) {
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(stream->QueryInterface(*iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
  }
  // stream, unknown, again, back and file: five references on one count.
  EXPECT_EQ(file->AddRef(), 6u);
  // Release answers the count after undoing the AddRef above, which leaves the five Ref holders to
  // release themselves at scope end.
  EXPECT_EQ(stream->Release(), 5u);
}

TEST_F(FileStreamTest, UnsupportedAndUnopenedOperations) {
  Ref<IStream> stream;
  ASSERT_TRUE(CreateFileStream(&stream));
  Ref<IPersistFile> file;
  ASSERT_TRUE(QueryFace(stream.get(), IID_IPersistFile, &file));
  uint8_t byte = 0;
  uint32_t count = 7;
  // Before any Load, Read and Write both fail with STG_E_WRITEFAULT, and Read sets its count to
  // zero over the 7 it held; Seek fails with STG_E_SEEKERROR.
  EXPECT_EQ(stream->Read(&byte, 1, &count), STG_E_WRITEFAULT);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(stream->Write(&byte, 1, nullptr), STG_E_WRITEFAULT);
  EXPECT_EQ(stream->Seek(0, STREAM_SEEK_SET, nullptr), STG_E_SEEKERROR);
  STATSTG stat;
  stat.cbSize = 5;
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), STG_E_INVALIDHANDLE);
  EXPECT_EQ(stat.cbSize, 0u) << "the record is cleared first";

  // IsDirty answers S_FALSE; the saving, class-id, sizing, transaction and locking calls below all
  // answer E_NOTIMPL.
  EXPECT_EQ(file->IsDirty(), S_FALSE);
  CLSID clsid;
  EXPECT_EQ(file->GetClassID(&clsid), E_NOTIMPL);
  EXPECT_EQ(file->Save("x", true), E_NOTIMPL);
  EXPECT_EQ(file->SaveCompleted("x"), E_NOTIMPL);
  EXPECT_EQ(stream->SetSize(1), E_NOTIMPL);
  EXPECT_EQ(stream->Commit(0), E_NOTIMPL);
  EXPECT_EQ(stream->Revert(), E_NOTIMPL);
  EXPECT_EQ(stream->LockRegion(0, 1, 0), E_NOTIMPL);
  EXPECT_EQ(stream->UnlockRegion(0, 1, 0), E_NOTIMPL);
}

TEST_F(FileStreamTest, ReadWriteSeekAndStat) {
  const std::string path = MakeFile("data.bin", "0123456789");
  Ref<IStream> stream = OpenOk(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
  char buffer[16] = {};
  uint32_t got = 0;
  // After this read the position is 4, where the seek table starts.
  ASSERT_EQ(stream->Read(buffer, 4, &got), S_OK);
  EXPECT_EQ(std::string(buffer, got), "0123");

  uint64_t position = 0;
  struct Case {
    int64_t move;
    uint32_t origin;
    HRESULT hr;
    uint64_t position;
  };
  // Traced from 4: moving +2 from the current spot gives 6; -3 from the end of the 10 bytes gives
  // 7; 1 from the start gives 1. The two seeks before the start fail and leave 1, which the later
  // cases rely on: origin 77 counts from the end, 10 + 5 = 15, and then 15 - 14 = 1.
  const Case seeks[] = {
      {2, STREAM_SEEK_CUR, S_OK, 6},
      {-3, STREAM_SEEK_END, S_OK, 7},
      {1, STREAM_SEEK_SET, S_OK, 1},
      {-2, STREAM_SEEK_SET, STG_E_SEEKERROR, 1},
      {-20, STREAM_SEEK_END, STG_E_SEEKERROR, 1},
      {5, 77, S_OK, 15},  // any other origin counts from the end
      {-14, STREAM_SEEK_CUR, S_OK, 1},
  };
  for (const Case& c : seeks) {
    SCOPED_TRACE(c.move);
    EXPECT_EQ(stream->Seek(c.move, c.origin, &position), c.hr);
    if (c.hr == S_OK) {
      EXPECT_EQ(position, c.position);
    }
  }
  uint32_t written = 0;
  // Writing at position 1 overwrites "12" in place without growing the file, as Stat's size of 10
  // confirms below.
  ASSERT_EQ(stream->Write("AB", 2, &written), S_OK);
  EXPECT_EQ(written, 2u);
  ASSERT_EQ(stream->Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
  // Asking for 16 bytes from the start of a 10-byte file answers S_OK with got set to 10.
  ASSERT_EQ(stream->Read(buffer, sizeof buffer, &got), S_OK);
  EXPECT_EQ(std::string(buffer, got), "0AB3456789") << "a short read at the end is no error";

  STATSTG stat;
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.type, STGTY_STREAM);
  EXPECT_EQ(stat.cbSize, 10u);
  EXPECT_EQ(stat.grfMode, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
  EXPECT_EQ(stat.name, path);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // mtime is the modification time in nanoseconds: the seconds of st_mtim times 10^9 plus its
  // nanoseconds.
  EXPECT_EQ(stat.mtime, int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec);
  // STATFLAG_NONAME still succeeds but gives an empty name.
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_TRUE(stat.name.empty());

  Ref<IStream> reader = OpenOk(MakeFile("ro.bin", "x"), STGM_READ | STGM_SHARE_DENY_NONE);
  // A stream loaded for reading only refuses writes with STG_E_WRITEFAULT and reports zero bytes
  // written.
  EXPECT_EQ(reader->Write("y", 1, &written), STG_E_WRITEFAULT);
  EXPECT_EQ(written, 0u);
}

TEST_F(FileStreamTest, CreateTruncatesAndKeepsTheNameAsGiven) {
  const std::string path = MakeFile("out.bin", "old contents");
  {
    // STGM_CREATE drops the twelve bytes of "old contents" on load; the file reads "new" once the
    // block releases the stream.
    Ref<IStream> stream = OpenOk(path, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE);
    ASSERT_EQ(stream->Write("new", 3, nullptr), S_OK);
    Ref<IPersistFile> file;
    ASSERT_TRUE(QueryFace(stream.get(), IID_IPersistFile, &file));
    std::string name;
    // GetCurFile returns the path exactly as it was passed to Load.
    ASSERT_EQ(file->GetCurFile(&name), S_OK);
    EXPECT_EQ(name, path);
  }
  EXPECT_EQ(ReadFileText(path), "new");
  const std::string fresh = dir_.File("fresh.bin");
  // With STGM_CREATE a file that does not exist is made; the stream returned here is released at
  // once, and the file stays.
  OpenOk(fresh, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
  EXPECT_TRUE(std::filesystem::exists(fresh));
}

TEST_F(FileStreamTest, DeleteOnReleaseRemovesTheFileWithTheLastReference) {
  const std::string path = MakeFile("temp.bin", "abc");
  // The copy in keep adds a reference, so dropping stream alone must leave the file; only
  // resetting keep, the last reference, deletes it.
  Ref<IStream> stream = OpenOk(path, STGM_READ | STGM_SHARE_DENY_NONE | STGM_DELETEONRELEASE);
  Ref<IStream> keep = stream;
  stream.Reset();
  EXPECT_TRUE(std::filesystem::exists(path));
  keep.Reset();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FileStreamTest, CloneOwnsItsHandleAndItsPosition) {
  const std::string path = MakeFile("a.bin", "0123456789");
  Ref<IStream> stream = OpenOk(path, STGM_READ | STGM_SHARE_EXCLUSIVE);
  ASSERT_EQ(stream->Seek(3, STREAM_SEEK_SET, nullptr), S_OK);
  Ref<IStream> clone;
  // The clone starts at the source's position 3 and, as the checks below show, keeps the file open
  // after the source is released.
  ASSERT_EQ(stream->Clone(&clone), S_OK);
  stream.Reset();

  char buffer[4] = {};
  uint32_t got = 0;
  ASSERT_EQ(clone->Read(buffer, 2, &got), S_OK) << "the clone's file stays open";
  EXPECT_EQ(std::string(buffer, got), "34");
  Ref<IStream> second;
  // second starts where clone stands, at 5 after two bytes were read. Moving second to 0 leaves
  // clone at 5, so clone next reads "56".
  ASSERT_EQ(clone->Clone(&second), S_OK);
  ASSERT_EQ(second->Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(clone->Read(buffer, 2, &got), S_OK);
  EXPECT_EQ(std::string(buffer, got), "56") << "seeking one stream leaves the other's position";

  HRESULT hr = E_FAIL;
  // The source asked for exclusive sharing and the clones still carry it, so a reader that denies
  // only writing is refused.
  Open(path, STGM_READ | STGM_SHARE_DENY_WRITE, &hr);
  EXPECT_EQ(hr, STG_E_ACCESSDENIED) << "the clones hold the first stream's lock";
  STATSTG stat;
  ASSERT_EQ(second->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.grfMode, STGM_READ | STGM_SHARE_EXCLUSIVE);
  EXPECT_EQ(stat.name, path);
}

TEST_F(FileStreamTest, CopyToMovesOneMegabyteAPass) {
  constexpr uint32_t kMb = 0x100000;
  // Three and a half megabytes, so a request past the end finishes on a half pass; the fill
  // changes with i, so a byte at the wrong offset shows up.
  std::string contents(3 * kMb + kMb / 2, '\0');
  for (size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>(i * 7 + i / 4096);
  const std::string path = MakeFile("big.bin", contents);

  struct Case {
    const char* name;
    uint64_t count;
    uint32_t accept;
    int writes;
    uint64_t read;
    uint64_t written;
  };
  // With accept 1000 the destination takes 1000 bytes of the first megabyte, and CopyTo stops with
  // a megabyte read but only 1000 written. A count of 5 MB against 3.5 MB makes three full passes
  // and one half pass, four writes in all.
  const Case cases[] = {
      {"three megabytes", 3 * kMb, kMb, 3, 3 * kMb, 3 * kMb},
      {"source ends early", 5 * kMb, kMb, 4, 3 * kMb + kMb / 2, 3 * kMb + kMb / 2},
      {"destination takes less", 3 * kMb, 1000, 1, kMb, 1000},
      {"nothing", 0, kMb, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IStream> source = OpenOk(path, STGM_READ | STGM_SHARE_DENY_WRITE);
    Ref<IStream> sink;
    // NullStruct{} is the setup argument and c.accept goes to the constructor, giving the
    // destination its per-write cap.
    ASSERT_TRUE(CreateObject<RCObject2Ex<MemoryStream>>(NullStruct{}, &sink, c.accept));
    auto* memory = static_cast<MemoryStream*>(sink.get());
    uint64_t read = 0;
    uint64_t written = 0;
    EXPECT_EQ(source->CopyTo(sink.get(), c.count, &read, &written), S_OK);
    EXPECT_EQ(memory->writes, c.writes);
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(written, c.written);
    // Whatever the destination kept must match the file's first bytes.
    EXPECT_TRUE(std::string(memory->data.begin(), memory->data.end()) ==
                contents.substr(0, memory->data.size()));
  }
}

// A bit-file header: 13-byte preamble, keyed fields, key 'e' and the length.
std::string Field(char key, const std::string& value) {
  // Example: Field('a', "abc") gives 'a', a zero high byte, a low byte of 3, then "abc", six bytes
  // in all.
  std::string f(1, key);
  f += static_cast<char>(value.size() >> 8);
  f += static_cast<char>(value.size() & 0xFF);
  return f + value;
}

// kPreamble is the 13 bytes the header must begin with, checked back through GetPreamble;
// kStreamKey is key 'e' followed by the four length bytes that GetBitStreamLength must answer as
// 0x00010203.
const std::string kPreamble("\x00\x09\x0F\xF0\x0F\xF0\x0F\xF0\x0F\xF0\x00\x00\x01", 13);
const std::string kStreamKey("e\x00\x01\x02\x03", 5);

TEST_F(FileStreamTest, BitFileHeaderReadsTheKeyedFields) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    const char* design;
    const char* part;
    const char* date;
    const char* time;
  };
  // The truncated cases cut at each stage. Field('a', "abcdef").substr(0, 6) keeps the key, both
  // length bytes and three of the six text bytes. Field('z', "abcdef").substr(0, 5) keeps the key,
  // the length 6 and two text bytes, so skipping the unknown field would run past the end.
  const Case cases[] = {
      {"all fields",
       kPreamble + Field('a', "abcdefgh\0"s) + Field('b', "2s150eft256\0"s) +
           Field('c', "2024/01/02\0"s) + Field('d', "12:34:56\0"s) + kStreamKey + "BITSTREAM",
       true, "abcdefgh", "2s150eft256", "2024/01/02", "12:34:56"},
      {"any order, unknown keys skipped, texts end at NUL",
       kPreamble + Field('d', "t\0junk"s) + Field('x', "skip me") + Field('a', "top") + kStreamKey +
           "BITSTREAM",
       true, "top", "", "", "t"},
      {"no fields", kPreamble + kStreamKey + "BITSTREAM", true, "", "", "", ""},
      {"empty fields", kPreamble + Field('a', "") + Field('c', "") + Field('b', "p") + kStreamKey +
           "BITSTREAM",
       true, "", "p", "", ""},
      {"ends before key e", kPreamble + Field('a', "abc"), false, "", "", "", ""},
      {"ends inside a field", kPreamble + Field('a', "abcdef").substr(0, 6), false, "", "", "", ""},
      {"ends inside a length", kPreamble + "a\x00"s, false, "", "", "", ""},
      {"ends inside the stream length", kPreamble + kStreamKey.substr(0, 3), false, "", "", "", ""},
      {"unknown field runs past the end", kPreamble + Field('z', "abcdef").substr(0, 5), false, "",
       "", "", ""},
      {"shorter than the preamble", kPreamble.substr(0, 12), false, "", "", "", ""},
      {"empty", "", false, "", "", "", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes its own numbered .bit file, so no case reads another case's bytes.
    std::string name = std::to_string(n++);
    name += ".bit";
    const std::string path = MakeFile(name, c.bytes);
    Ref<IStream> stream = OpenOk(path, STGM_READ | STGM_SHARE_DENY_WRITE);
    // Start somewhere else: the header is read from the file's start.
    ASSERT_EQ(stream->Seek(0, STREAM_SEEK_END, nullptr), S_OK);
    BitFileHeader header;
    // A failed read leaves no stream attached. A good one keeps the stream it was given and leaves
    // it just after the length, where "BITSTREAM" begins.
    ASSERT_EQ(header.Read(stream.get()), c.ok);
    if (!c.ok) {
      EXPECT_FALSE(header.GetStream());
      continue;
    }
    EXPECT_EQ(header.GetStream().get(), stream.get());
    EXPECT_EQ(header.GetBitStreamLength(), 0x00010203u);
    EXPECT_EQ(std::string(header.GetPreamble().begin(), header.GetPreamble().end()), kPreamble);
    EXPECT_EQ(header.GetDesignName(), c.design);
    EXPECT_EQ(header.GetPartName(), c.part);
    EXPECT_EQ(header.GetDate(), c.date);
    EXPECT_EQ(header.GetTime(), c.time);
    char first[3] = {};
    uint32_t got = 0;
    ASSERT_EQ(stream->Read(first, 3, &got), S_OK);
    EXPECT_EQ(std::string(first, got), "BIT") << "the stream stands at the bit stream";
  }
}

}  // namespace
