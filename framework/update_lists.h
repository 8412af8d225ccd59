#pragma once
// The seven update lists a configuration keeps while a design is built, and
// the two payload faces their entries hand out.

#include "framework/link_list.h"

struct IRenderingScheme;

struct IUpdateListEntryBase : IUnknown {};

// Entry of the lists whose visit runs an update.
struct IUpdateListEntry : IUpdateListEntryBase {
  virtual bool Execute(bool* result) = 0;
};

// Entry of the lists whose visit writes the entry's text into a buffer.
struct IUpdateListEntry2 : IUpdateListEntryBase {
  virtual bool Execute(IRenderingScheme* buffer) = 0;
};

struct type_id_for_PPSUpdateList {};
struct type_id_for_QMUpdateList {};
struct type_id_for_UAPFeedbackList {};
struct type_id_for_UAPParamUpdateListCreator {};
struct type_id_for_UAPParamUpdateListSerial {};
struct type_id_for_EGFeedbackList {};
struct type_id_for_ChangePUI_UpdateList {};

// In the order the configuration creates them.
using PPSUpdateList = LinkList<IUpdateListEntry, type_id_for_PPSUpdateList>;
using QMUpdateList = LinkList<IUpdateListEntry, type_id_for_QMUpdateList>;
using UAPFeedbackList = LinkList<IUpdateListEntry, type_id_for_UAPFeedbackList>;
using UAPParamUpdateListCreator = LinkList<IUpdateListEntry2, type_id_for_UAPParamUpdateListCreator>;
using UAPParamUpdateListSerial = LinkList<IUpdateListEntry2, type_id_for_UAPParamUpdateListSerial>;
using EGFeedbackList = LinkList<IUpdateListEntry, type_id_for_EGFeedbackList>;
using ChangePUI_UpdateList = LinkList<IUpdateListEntry2, type_id_for_ChangePUI_UpdateList>;
