// Only CreateConnection lives here: the design-loading tests define their own
// in its place, and nothing else may pull this file in beside theirs.
#include "dspbuild/connection.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "config/trace_log.h"

namespace {

class Connection : public RCObjectRootEx<RCObjectSingleThreadModel>, public IConnection {
 public:
  explicit Connection(const char* name) : name_(name) {}
  virtual ~Connection() = default;

  bool Init(std::span<ITerminal* const> terminals) {
    for (ITerminal* terminal : terminals) {
      if (!AddTerminal(terminal)) return false;
    }
    return true;
  }

  bool GetOutputTerminal(Ref<IOutputTerminal>* out) override {
    if (!output_) return false;
    if (out) *out = output_;
    return true;
  }

  std::span<const Ref<IInputTerminal>> GetInputRange() override { return inputs_; }

  bool ReplaceInput(IInputTerminal* old, std::span<IInputTerminal* const> inputs) override {
    // Every replacement is checked before anything changes.
    std::vector<Ref<IInputTerminal>> added;
    try {
      added.reserve(inputs.size());
      for (IInputTerminal* input : inputs) {
        if (!input) return false;
        added.emplace_back(input);
      }
      auto it = std::find(inputs_.begin(), inputs_.end(), old);
      if (!old || it == inputs_.end()) return false;
      inputs_.reserve(inputs_.size() - 1 + added.size());
      inputs_.erase(it);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (Ref<IInputTerminal>& input : added) inputs_.push_back(std::move(input));
    return true;
  }

 private:
  bool AddTerminal(ITerminal* terminal) {
    if (!terminal) return false;
    if (terminal->IsOutput() == 0) {
      Ref<IInputTerminal> input;
      if (!Query(terminal, IID_IInputTerminal, &input)) return false;
      try {
        inputs_.push_back(std::move(input));
      } catch (const std::bad_alloc&) {
        return false;
      }
      return true;
    }
    if (!output_) return Query(terminal, IID_IOutputTerminal, &output_);
    WriteLog("2 or more outputs are connected :\n");
    WriteLog("  '%s'", output_->GetName());
    WriteLog("  '%s'\n", terminal->GetName());
    return false;
  }

  // A terminal that does not answer for its face is refused rather than
  // carried on as an empty entry the joining step would call through.
  template <class I>
  static bool Query(ITerminal* terminal, const IID& iid, Ref<I>* out) {
    void* face = nullptr;
    if (FAILED(terminal->QueryInterface(iid, &face)) || !face) return false;
    out->Attach(static_cast<I*>(face));
    return true;
  }

  std::string name_;
  Ref<IOutputTerminal> output_;
  std::vector<Ref<IInputTerminal>> inputs_;
};

}  // namespace

bool CreateConnection(const char* name, std::span<ITerminal* const> terminals,
                      Ref<IConnection>* out) {
  return CreateObject<RCObject2<Connection, std::span<ITerminal* const>>>(terminals, out,
                                                                          name ? name : "");
}
