/*
 * Builds action macros, which are ordered lists of member actions held by reference. A macro is
 * filled one action at a time through AddAction, copied from a range, or merged, so that actions
 * offering a merge key are represented by one combined action per kept key. Execute only sends
 * "selected" feedback when its owner reports the macro as selected. ActionMacroX2 writes its
 * keyword and name into a rendering buffer, and the preset and paramset macros pass their name to
 * a notifier. Each Create function makes the object and then fills it, and fails as a whole if the
 * filling fails.
 */
#include "control/action_macro.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "config/message_buffer.h"

// A null name becomes an empty string.
ActionMacroBase::ActionMacroBase(const char* name, IMacroSelectionSetter* owner)
    : owner_(owner), name_(name ? name : "") {}

bool ActionMacroBase::Execute(int32_t flags) {
  // Bit 0 of flags must be set, so flags 2 gives false; a macro without an owner never executes.
  if (!(flags & 1) || !owner_ || !owner_->IsSelected()) return false;
  // A selected macro tells its controls so; its members are not run.
  Ref<IFeedbackValue> selected;
  if (!CreateFeedbackValueRaw(1, 1, &selected)) return false;
  PassFeedbackValue(selected.get());
  return true;
}

bool ActionMacroBase::AddAction(IAction* action, int32_t position) {
  if (!action) return false;
  try {
    if (position < 1) {
      actions_.emplace_back(action);
    } else {
      // A position of 1 or more inserts at the front, so adding A and then B with position 1
      // leaves B before A.
      actions_.emplace(actions_.begin(), action);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool ActionMacroBase::GetAction(Ref<IAction>* out) {
  if (out) *out = static_cast<IAction*>(this);
  return true;
}

void ActionMacroBase::FinalRelease(IAction*) {
  // Members may hold the macro; moving the list out first means none of them
  // sees a half-emptied list while it lets go.
  std::vector<Ref<IAction>> members = std::move(actions_);
  // The clear puts the moved-from vector into a known empty state; the members are released when
  // members goes out of scope.
  actions_.clear();
}

bool ActionMacroBase::FillFromRange(std::span<IAction* const> range) {
  try {
    // With room reserved first, the emplace_back calls below do not reallocate; null entries in
    // the range are skipped.
    actions_.reserve(actions_.size() + range.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (IAction* action : range) {
    if (action) actions_.emplace_back(action);
  }
  return true;
}

bool ActionMacroBase::FillMerged(std::span<IAction* const> range) {
  std::vector<Ref<IMergeAction>> keys;
  try {
    for (IAction* action : range) {
      if (!action) continue;
      Ref<IUnknown> offered;
      Ref<IMergeAction> key;
      if (action->QueryChangeListeners(&offered) && offered) {
        // A key that is no merge key cannot stand for the action: the action
        // stays in the list as it is.
        IMergeAction* asKey = nullptr;
        if (SUCCEEDED(offered->QueryInterface(IID_IMergeAction, reinterpret_cast<void**>(&asKey))) &&
            asKey) {
          // Attach takes over the reference that QueryInterface added.
          key.Attach(asKey);
        }
      }
      // An action without a usable key is kept in the list as it is.
      if (!key) {
        actions_.emplace_back(action);
        continue;
      }
      bool taken = false;
      // The key is offered to each kept key in turn, and the first one that accepts it ends the
      // search.
      for (const Ref<IMergeAction>& collected : keys) {
        if (collected->Offer(key.get())) {
          taken = true;
          break;
        }
      }
      if (taken) {
        actions_.emplace_back(action);
      } else {
        keys.push_back(std::move(key));
      }
    }
    // After the walk, each kept key adds one combined action at the end of the list; a key that
    // gives none fails the whole fill.
    for (const Ref<IMergeAction>& key : keys) {
      Ref<IAction> combined;
      if (!key->GetAction(&combined) || !combined) return false;
      actions_.push_back(std::move(combined));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool ActionMacroX2::GetEntry(Ref<IUpdateListEntry2>* out) {
  if (out) *out = static_cast<IUpdateListEntry2*>(this);
  return true;
}

bool ActionMacroX2::Execute(IRenderingScheme* buffer) {
  if (!buffer) return false;
  char* area = nullptr;
  int32_t free = buffer->GetWriteArea(&area);
  const char* keyword = GetKeyword();
  const std::string& name = GetName();
  // Keyword, '=', '{', name, '}', ';' and the terminating zero.
  std::size_t needed = std::strlen(keyword) + name.size() + 5;
  if (!area || free < 0 || static_cast<std::size_t>(free) < needed) return false;
  int written = std::snprintf(area, needed, "%s={%s};", keyword, name.c_str());
  // The write must be exactly needed minus 1, so Commit counts the text without its zero; in the
  // example that is 11.
  if (written < 0 || static_cast<std::size_t>(written) + 1 != needed) return false;
  return buffer->Commit(written);
}

bool ActionMacroForPreset::NotifyName() {
  // Without a notifier, the result is false.
  return notifier_ && notifier_->SetPresetName(GetName().c_str());
}

bool ActionMacroForParamset::NotifyName() {
  return notifier_ && notifier_->SetParamsetName(GetName().c_str());
}

bool CreateActionMacroFromRange(std::span<IAction* const> range, Ref<IAction>* out) {
  Ref<IAction> made;
  // A macro made from a range has no name and no owner, so its Execute always gives false.
  if (!CreateObject<RCObject2Ex<ActionMacro>>(NullStruct{}, &made, nullptr, nullptr)) return false;
  if (!static_cast<ActionMacro*>(made.get())->FillFromRange(range)) return false;
  if (out) *out = std::move(made);
  return true;
}

bool CreateActionMacroMerged(std::span<IAction* const> range, const char* name,
                             IMacroSelectionSetter* owner, Ref<IAction>* out) {
  Ref<IAction> made;
  if (!CreateObject<RCObject2Ex<ActionMacro>>(NullStruct{}, &made, name, owner)) return false;
  if (!static_cast<ActionMacro*>(made.get())->FillMerged(range)) return false;
  if (out) *out = std::move(made);
  return true;
}

bool CreateMergedSetupAction(std::span<IAction* const> range, Ref<IAction>* out) {
  // A merged macro with no name and no owner.
  return CreateActionMacroMerged(range, nullptr, nullptr, out);
}

bool CreateActionMacroX(const char* name, IMacroSelectionSetter* owner, IUnknown* secondOwner,
                        Ref<IActionMacroSetup>* out) {
  return CreateObject<RCObject2Ex<ActionMacroX>>(NullStruct{}, out, name, owner, secondOwner);
}

bool CreateActionMacroForPreset(const char* name, IPresetNameNotifier* notifier,
                                IMacroSelectionSetter* owner, IUnknown* secondOwner,
                                Ref<IActionMacroSetup>* out) {
  return CreateObject<RCObject2Ex<ActionMacroForPreset>>(NullStruct{}, out, name, notifier, owner,
                                                         secondOwner);
}

bool CreateActionMacroForParamset(const char* name, IParamsetNameNotifier* notifier,
                                  IMacroSelectionSetter* owner, IUnknown* secondOwner,
                                  Ref<IActionMacroSetup>* out) {
  return CreateObject<RCObject2Ex<ActionMacroForParamset>>(NullStruct{}, out, name, notifier,
                                                           owner, secondOwner);
}
