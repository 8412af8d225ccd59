#pragma once
// Test support for the I/O modules: a card host that records the commands
// the modules send, and an audio card of a given type in a slot, with its
// channel counts set and the host attached.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "io/card_host.h"
#include "io/io_card.h"

namespace card_doubles {

// Keeps the attached card uncounted, as a host must to let the card go.
class CommandRecordingHost : public RCObjectRootEx<RCObjectSingleThreadModel>,
                             public InterfaceImpl<ICardHost> {
 public:
  bool AttachCard(IIOCardNotify*) override { return true; }
  int32_t SendCommand(uint32_t code, uint32_t value) override {
    commands.emplace_back(code, value);
    return answer;
  }
  int32_t Query() override { return 0; }
  int32_t SendTextCommand(uint32_t code, const char* text) override {
    textCommands.emplace_back(code, text);
    return answer;
  }
  virtual ~CommandRecordingHost() = default;

  std::vector<std::pair<uint32_t, uint32_t>> commands;
  std::vector<std::pair<uint32_t, std::string>> textCommands;
  // What every command is answered with.
  int32_t answer = 1;
};

struct HostedCard {
  Ref<IIOCard> card;
  Ref<IIOCardAudio> audio;
  Ref<CommandRecordingHost> host;
};

// An audio card made from its CARDS text in slot 0 of unit 160, with inputs
// and outputs set (-1 leaves a direction unset) and a recording host.
inline HostedCard MakeHostedCard(const char* type, int32_t inputs, int32_t outputs) {
  HostedCard made;
  if (!CreateIOCard(160, 0, kAudioCardKind, type, &made.card) || !QueryAudioCard(made.card.get(), &made.audio)) {
    return {};
  }
  if (inputs >= 0) made.audio->SetChannelCount(kInputDirection, inputs);
  if (outputs >= 0) made.audio->SetChannelCount(kOutputDirection, outputs);
  Ref<ICardHost> host;
  if (!CreateObject<RCObject2Ex<CommandRecordingHost>>(NullStruct{}, &host)) return {};
  made.host = static_cast<CommandRecordingHost*>(host.get());
  made.card->AttachHost(host.get());
  return made;
}

}  // namespace card_doubles
