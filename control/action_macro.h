#pragma once
// Action macros: an action that stands for an ordered list of others. The
// default preset, every module's bulk setup and the named presets and
// parameter sets are macros. Performing one runs nothing here; a macro keeps
// its list, answers the action queries and, when executed while its owner
// reports it selected, sends a selection feedback to its sinks.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/qex_config_interfaces.h"
#include "control/action.h"
#include "control/macro_selection_setter.h"
#include "framework/update_lists.h"

class ActionMacroBase : public Action, public IActionMacroSetup {
 public:
  // References through the setup face count as references to the action:
  // whoever holds only the setup face keeps the macro's list alive.
  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return ActionFaces::AddRef(); }
  uint32_t Release() override { return ActionFaces::Release(); }

  bool IsSelector() override { return true; }
  bool Execute(int32_t flags) override;

  bool AddAction(IAction* action, int32_t position) override;
  bool GetAction(Ref<IAction>* out) override;

  // Empties the list first, so that member actions referring back to the
  // macro let go of it.
  void FinalRelease(IAction* face) override;

  // Appends the non-null actions of the range in range order.
  bool FillFromRange(std::span<IAction* const> range);
  // Replaces the actions that offer a merge key by the combined actions of
  // the keys; false when a key has no combined action.
  bool FillMerged(std::span<IAction* const> range);

  const std::string& GetName() const { return name_; }
  // The member actions, in list order.
  const std::vector<Ref<IAction>>& GetActions() const { return actions_; }

 protected:
  using ActionFaces = InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, IAction>;

  ActionMacroBase(const char* name, IMacroSelectionSetter* owner);
  ~ActionMacroBase() override = default;

 private:
  std::vector<Ref<IAction>> actions_;
  Ref<IMacroSelectionSetter> owner_;
  std::string name_;
};

class ActionMacro : public ActionMacroBase {
 public:
  ActionMacro(const char* name, IMacroSelectionSetter* owner) : ActionMacroBase(name, owner) {}
};

class ActionMacroX : public ActionMacroBase {
 public:
  ActionMacroX(const char* name, IMacroSelectionSetter* owner, IUnknown* secondOwner)
      : ActionMacroBase(name, owner), secondOwner_(secondOwner) {}

 private:
  Ref<IUnknown> secondOwner_;
};

// A macro that is also an entry of the creator update list, where it renders
// its recall text "KEYWORD={name};". It binds to the list that is being
// built when it is made and stays unlinked until someone enlists it.
class ActionMacroX2
    : public ActionMacroX,
      public InterfaceImpl<LinkEntry<IUpdateListEntry2, UAPParamUpdateListCreator>,
                           IUpdateListEntry2> {
 public:
  using CreatorEntry = LinkEntry<IUpdateListEntry2, UAPParamUpdateListCreator>;

  ActionMacroX2(const char* name, IMacroSelectionSetter* owner, IUnknown* secondOwner)
      : ActionMacroX(name, owner, secondOwner) {}

  // Hands the name to the macro's notifier; false without one.
  virtual bool NotifyName() = 0;
  virtual const char* GetKeyword() = 0;

  bool GetEntry(Ref<IUpdateListEntry2>* out) override;
  // Writes the whole recall text or, when it does not fit, nothing (false).
  bool Execute(IRenderingScheme* buffer) override;
  using ActionMacroBase::Execute;

  void EnlistCreator() { CreatorEntry::Enlist(); }
};

class ActionMacroForPreset : public ActionMacroX2 {
 public:
  ActionMacroForPreset(const char* name, IPresetNameNotifier* notifier,
                       IMacroSelectionSetter* owner, IUnknown* secondOwner)
      : ActionMacroX2(name, owner, secondOwner), notifier_(notifier) {}

  bool NotifyName() override;
  const char* GetKeyword() override { return "PRESET"; }

 private:
  Ref<IPresetNameNotifier> notifier_;
};

class ActionMacroForParamset : public ActionMacroX2 {
 public:
  ActionMacroForParamset(const char* name, IParamsetNameNotifier* notifier,
                         IMacroSelectionSetter* owner, IUnknown* secondOwner)
      : ActionMacroX2(name, owner, secondOwner), notifier_(notifier) {}

  bool NotifyName() override;
  const char* GetKeyword() override { return "PARAMSET"; }

 private:
  Ref<IParamsetNameNotifier> notifier_;
};

// Creators: true and a new reference, or false with *out untouched. A null
// name gives an empty name; null entries of a range are skipped.
// CreateActionMacro (name, owner) is declared with the action faces.
bool CreateActionMacroFromRange(std::span<IAction* const> range, Ref<IAction>* out);
bool CreateActionMacroMerged(std::span<IAction* const> range, const char* name,
                             IMacroSelectionSetter* owner, Ref<IAction>* out);
// The bulk setup of the families whose parameter writers merge set actions.
bool CreateMergedSetupAction(std::span<IAction* const> range, Ref<IAction>* out);
bool CreateActionMacroX(const char* name, IMacroSelectionSetter* owner, IUnknown* secondOwner,
                        Ref<IActionMacroSetup>* out);
bool CreateActionMacroForPreset(const char* name, IPresetNameNotifier* notifier,
                                IMacroSelectionSetter* owner, IUnknown* secondOwner,
                                Ref<IActionMacroSetup>* out);
bool CreateActionMacroForParamset(const char* name, IParamsetNameNotifier* notifier,
                                  IMacroSelectionSetter* owner, IUnknown* secondOwner,
                                  Ref<IActionMacroSetup>* out);
