#pragma once
// Test support for the level/mute channels of the processing families: what
// the parameters GUIModule::GetLevelMute hands out show once their
// underlying parameters send a message.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control/message_formatter.h"
#include "dspbuild/gui_module.h"
#include "framework/step_test_support.h"
#include "params/uap_test_doubles.h"

// The level's title (kind 0) and the mute's value message (kind 1) as
// "kind:text", sorted, when the parameters behind channel send a plain
// message of that kind; *count receives GetLevelMute's answer, and nothing
// is shown when it is 0. The lists must be current while the module's
// parameters were made.
inline std::vector<std::string> LevelMuteMessages(GUIModule* module, int32_t channel, uap_test::UapLists* lists,
                                                  int32_t* count) {
  std::vector<std::string> texts;
  Ref<IUserAccessibleParameter> level, mute;
  *count = module->GetLevelMute(channel, &level, &mute);
  if (*count == 0) return texts;
  Ref<uap_test::FeedbackRecorder> fb = uap_test::MakeFeedbackRecorder();
  if (level) {
    EXPECT_TRUE(level->AdviseFeedback(fb.get(), true));
  }
  if (mute) {
    EXPECT_TRUE(mute->AdviseFeedback(fb.get(), true));
  }
  lists->FeedbackPass();
  fb->messages.clear();

  const char* levelPath = nullptr;
  const char* mutePath = nullptr;
  module->GetLevelMuteNames(static_cast<uint32_t>(channel), &levelPath, &mutePath);
  Ref<IMessageFormatter> text;
  RequireStep(CreateMessageFormatterText("plain", &text) && text);
  Ref<IUserAccessibleParameter> plain;
  if (level && module->FindParameter(levelPath, nullptr, &plain)) plain->SetFeedbackMessage(0, text.get());
  if (mute && module->FindParameter(mutePath, nullptr, &plain)) plain->SetFeedbackMessage(1, text.get());
  lists->FeedbackPass();
  for (const uap_test::Message& msg : fb->messages) texts.push_back(std::to_string(msg.kind) + ":" + msg.text);
  std::sort(texts.begin(), texts.end());
  if (level) level->AdviseFeedback(fb.get(), false);
  if (mute) mute->AdviseFeedback(fb.get(), false);
  return texts;
}
