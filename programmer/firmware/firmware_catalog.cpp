/*
 * Builds the per-family catalogs of firmware files and the infos they hold. A catalog's Init
 * splits each "prefix:suffix" pattern at its first colon. Load then lists the folder's files
 * matching prefix*suffix, pattern by pattern, cuts out the text between prefix and suffix, and
 * hands it to the family's CreateInfo, which parses it by the family's version rule and wraps the
 * version and path in an info. Insert keeps entries newest first; GetLatest, Enumerate and
 * FindByVersionText read that list, and the profile table with ReadFirmwarePatterns supplies each
 * family's pattern texts.
 */
#include "programmer/firmware/firmware_catalog.h"

#include <algorithm>
#include <new>
#include <utility>

#include "framework/rc_object.h"
#include "platform/file_search.h"
#include "programmer/firmware/firmware_version.h"

namespace {

// Holds one file's parsed version, given at construction, and its path, set by Init; both getters
// hand back what was stored and answer true.
class FirmwareInfoBase : public RCObjectRootEx<RCObjectSingleThreadModel>, public IFirmwareInfo {
 public:
  explicit FirmwareInfoBase(Ref<IFirmwareVersion> version) : version_(std::move(version)) {}
  virtual ~FirmwareInfoBase() = default;

  bool Init(const std::string& path) {
    path_ = path;
    return true;
  }

  bool GetVersion(Ref<IFirmwareVersion>* version) override {
    *version = version_;
    return true;
  }
  bool GetPath(std::string* path) override {
    *path = path_;
    return true;
  }

 private:
  Ref<IFirmwareVersion> version_;
  std::string path_;
};

// The four subclasses add nothing but a separate type per family; the CreateFirmwareInfoFor
// functions choose which one to build.
class FirmwareInfoForQex : public FirmwareInfoBase {
  using FirmwareInfoBase::FirmwareInfoBase;
};
class FirmwareInfoForHarva : public FirmwareInfoBase {
  using FirmwareInfoBase::FirmwareInfoBase;
};
class FirmwareInfoForMirel : public FirmwareInfoBase {
  using FirmwareInfoBase::FirmwareInfoBase;
};
class FirmwareInfoForWrendal : public FirmwareInfoBase {
  using FirmwareInfoBase::FirmwareInfoBase;
};

// A text the parse rule rejects yields false and no object. Otherwise the path goes to Init and
// the parsed version to the constructor, matching the parameter types of FirmwareInfoBase.
template <class Info>
bool CreateInfo(bool (*parse)(std::string_view, Ref<IFirmwareVersion>*), std::string_view path,
                std::string_view versionText, Ref<IFirmwareInfo>* out) {
  Ref<IFirmwareVersion> version;
  if (!parse(versionText, &version)) return false;
  return CreateObject<RCObject2<Info>>(std::string(path), out, std::move(version));
}

// Stands for "no firmware": the latest file of a catalog that has none.
class FirmwareInfoNA : public RCObjectRootEx<RCObjectSingleThreadModel>, public IFirmwareInfo {
 public:
  bool GetVersion(Ref<IFirmwareVersion>* version) override { return GetFirmwareVersionNA(version); }
  // Has no path: answers false and leaves the caller's string untouched.
  bool GetPath(std::string*) override { return false; }
};

IFirmwareInfo* TheFirmwareInfoNA() {
  // Lives, like the "N/A" version, in static storage for the whole run.
  using Wrapped = RCObject2WithoutDeleting<FirmwareInfoNA>;
  alignas(Wrapped) static unsigned char storage[sizeof(Wrapped)];
  // Built by placement new on the first call and never destroyed, so every empty catalog hands out
  // this same object.
  static Wrapped* const na = new (storage) Wrapped();
  return na;
}

class EnumFirmwareInfo : public RCObjectRootEx<RCObjectSingleThreadModel>, public IEnumFirmwareInfo {
 public:
  struct SetupParam {
    std::span<const Ref<IFirmwareInfo>> entries;
  };

  virtual ~EnumFirmwareInfo() = default;

  bool Init(const SetupParam& setup) {
    try {
      // Copies the entries, so the enumerator keeps working after its catalog is gone; running out
      // of memory fails the creation instead of throwing.
      entries_.assign(setup.entries.begin(), setup.entries.end());
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  HRESULT Next(std::span<Ref<IFirmwareInfo>> out, uint32_t* fetched) override {
    // index_ never passes entries_.size(), so the subtraction cannot wrap. Example: with three
    // entries and index_ at 2, a two-slot span gives count 1 and S_OK; the next call gives count 0
    // and S_FALSE, as does a zero-length span.
    const size_t count = std::min(out.size(), entries_.size() - index_);
    for (size_t i = 0; i < count; ++i) out[i] = entries_[index_ + i];
    index_ += count;
    if (fetched) *fetched = static_cast<uint32_t>(count);
    return count > 0 ? S_OK : S_FALSE;
  }
  HRESULT Skip(uint32_t count) override {
    // Clamped to what remains, so Skip(0xFFFFFFFF) lands on the end, never past it, and still
    // answers S_OK.
    index_ += std::min<size_t>(count, entries_.size() - index_);
    return S_OK;
  }
  HRESULT Reset() override {
    index_ = 0;
    return S_OK;
  }
  HRESULT Clone(Ref<IEnumFirmwareInfo>*) override { return E_NOTIMPL; }

 private:
  std::vector<Ref<IFirmwareInfo>> entries_;
  size_t index_ = 0;
};

class FirmwareCollectionBase : public RCObjectRootEx<RCObjectSingleThreadModel>, public IFirmwareCol {
 public:
  virtual ~FirmwareCollectionBase() = default;

  bool Init(std::span<const std::string> patterns) {
    for (const std::string& pattern : patterns) {
      // Only the first colon splits: "fw_:v:.bin" gives prefix "fw_" and suffix "v:.bin". A
      // pattern without a colon, the empty one included, fails Init and with it the creation.
      const size_t colon = pattern.find(':');
      if (colon == std::string::npos) return false;
      patterns_.emplace_back(pattern.substr(0, colon), pattern.substr(colon + 1));
    }
    return true;
  }

  bool Load(const std::string& folder) override {
    // Entries are added to any already held. A file whose text the rule rejects is left out and
    // makes the result false, but the search goes on.
    bool allLoaded = true;
    std::string prefix;
    std::string suffix;
    for (size_t i = 0; GetPattern(i, &prefix, &suffix); ++i) {
      for (const std::string& name : FindFilesByWildcard(folder, prefix + "*" + suffix)) {
        // A '*' or '?' in a pattern from the profile can let a name be
        // shorter than prefix and suffix together; it then has no version text.
        const size_t cut = prefix.size() + suffix.size();
        // Example: the pattern "qex_:.frm" and the file "qex_v1.2.frm" give a cut of 8 and the
        // text "v1.2", the four characters after the prefix.
        const std::string_view versionText =
            name.size() >= cut ? std::string_view(name).substr(prefix.size(), name.size() - cut) : std::string_view();
        Ref<IFirmwareInfo> info;
        if (!CreateInfo(versionText, folder + name, &info)) {
          allLoaded = false;
          continue;
        }
        Insert(std::move(info));
      }
    }
    return allLoaded;
  }

  bool GetLatest(Ref<IFirmwareInfo>* out) override {
    *out = entries_.empty() ? TheFirmwareInfoNA() : entries_.front().get();
    return true;
  }

  HRESULT Enumerate(Ref<IEnumFirmwareInfo>* out) override {
    // The enumerator receives a copy of the current list, so later loads do not change what it
    // walks.
    return CreateObject<RCObject2<EnumFirmwareInfo>>(EnumFirmwareInfo::SetupParam{entries_}, out) ? S_OK : E_FAIL;
  }

  bool FindByVersionText(std::string_view text, Ref<IFirmwareInfo>* out) override {
    Ref<IFirmwareVersion> wanted;
    // A text the family rule rejects fails the search at once. Otherwise the first entry that
    // compares equal wins; in newest-first order that is, among equal versions, the one inserted
    // last.
    if (!ParseVersion(text, &wanted)) return false;
    for (const Ref<IFirmwareInfo>& entry : entries_) {
      Ref<IFirmwareVersion> version;
      if (!entry->GetVersion(&version)) return false;
      if (wanted->Compare(version.get()) == 0) {
        *out = entry;
        return true;
      }
    }
    return false;
  }

  // Load asks for indexes from 0 upward and stops at the first one this refuses.
  virtual bool GetPattern(size_t index, std::string* prefix, std::string* suffix) {
    if (index >= patterns_.size()) return false;
    *prefix = patterns_[index].first;
    *suffix = patterns_[index].second;
    return true;
  }

  virtual bool CreateInfo(std::string_view versionText, const std::string& path, Ref<IFirmwareInfo>* out) = 0;

 private:
  // Wraps GetVersion for use inside the ordering predicate; its boolean result is not checked.
  static Ref<IFirmwareVersion> VersionOf(const Ref<IFirmwareInfo>& info) {
    Ref<IFirmwareVersion> version;
    info->GetVersion(&version);
    return version;
  }

  // Newest first; a new entry goes before the first entry that is not newer
  // than it, so of equal versions the one added last comes first.
  void Insert(Ref<IFirmwareInfo> info) {
    const Ref<IFirmwareVersion> version = VersionOf(info);
    // partition_point is a binary search for the end of the leading run of entries that stay ahead
    // of the new one. It gives the right place only because every entry went through Insert, so
    // the list stays ordered. Example: adding v1.002 and then an equal v1.2 puts v1.2 in front.
    auto at = std::partition_point(entries_.begin(), entries_.end(), [&](const Ref<IFirmwareInfo>& entry) {
      return version->Compare(VersionOf(entry).get()) == 1;
    });
    entries_.insert(at, std::move(info));
  }

  std::vector<std::pair<std::string, std::string>> patterns_;  // prefix, suffix
  std::vector<Ref<IFirmwareInfo>> entries_;
};

// A family's catalog differs from the others only in its version rule and
// the kind of info it makes.
template <bool (*Parse)(std::string_view, Ref<IFirmwareVersion>*),
          bool (*MakeInfo)(std::string_view, std::string_view, Ref<IFirmwareInfo>*)>
class FirmwareCollectionFor : public FirmwareCollectionBase {
 public:
  bool ParseVersion(std::string_view text, Ref<IFirmwareVersion>* out) override { return Parse(text, out); }
  bool CreateInfo(std::string_view versionText, const std::string& path, Ref<IFirmwareInfo>* out) override {
    // MakeInfo takes the path first, the reverse of CreateInfo's order, so the arguments swap
    // here.
    return MakeInfo(path, versionText, out);
  }
};

using FirmwareCollectionForQex = FirmwareCollectionFor<ParseVersionTextForQex, CreateFirmwareInfoForQex>;
using FirmwareCollectionForHarva = FirmwareCollectionFor<ParseVersionTextForHarva, CreateFirmwareInfoForHarva>;
using FirmwareCollectionForMirel = FirmwareCollectionFor<ParseVersionTextForMirel, CreateFirmwareInfoForMirel>;
using FirmwareCollectionForWrendal = FirmwareCollectionFor<ParseVersionTextForWrendal, CreateFirmwareInfoForWrendal>;

}  // namespace

bool CreateFirmwareInfoForQex(std::string_view path, std::string_view versionText, Ref<IFirmwareInfo>* out) {
  return CreateInfo<FirmwareInfoForQex>(ParseVersionTextForQex, path, versionText, out);
}
bool CreateFirmwareInfoForHarva(std::string_view path, std::string_view versionText, Ref<IFirmwareInfo>* out) {
  return CreateInfo<FirmwareInfoForHarva>(ParseVersionTextForHarva, path, versionText, out);
}
bool CreateFirmwareInfoForMirel(std::string_view path, std::string_view versionText, Ref<IFirmwareInfo>* out) {
  return CreateInfo<FirmwareInfoForMirel>(ParseVersionTextForMirel, path, versionText, out);
}
bool CreateFirmwareInfoForWrendal(std::string_view path, std::string_view versionText, Ref<IFirmwareInfo>* out) {
  return CreateInfo<FirmwareInfoForWrendal>(ParseVersionTextForWrendal, path, versionText, out);
}

bool CreateFirmwareCollectionForQex(std::span<const std::string> patterns, Ref<IFirmwareCol>* out) {
  return CreateObject<RCObject2<FirmwareCollectionForQex>>(patterns, out);
}
bool CreateFirmwareCollectionForHarva(std::span<const std::string> patterns, Ref<IFirmwareCol>* out) {
  return CreateObject<RCObject2<FirmwareCollectionForHarva>>(patterns, out);
}
bool CreateFirmwareCollectionForMirel(std::span<const std::string> patterns, Ref<IFirmwareCol>* out) {
  return CreateObject<RCObject2<FirmwareCollectionForMirel>>(patterns, out);
}
bool CreateFirmwareCollectionForWrendal(std::span<const std::string> patterns, Ref<IFirmwareCol>* out) {
  return CreateObject<RCObject2<FirmwareCollectionForWrendal>>(patterns, out);
}

// section            entry "1"                      entry "2"                   catalog
const FirmwareCatalogProfile kFirmwareCatalogProfiles[4] = {
    {"FN_Base_QEX",     {{"1", "qex_:.frm"},     {nullptr, nullptr}},    CreateFirmwareCollectionForQex},
    {"FN_Base_HARVA",   {{"1", "tz4100_:.frm"},  {nullptr, nullptr}},    CreateFirmwareCollectionForHarva},
    {"FN_Base_MIREL",   {{"1", "mirel_:.mot"},   {"2", "kv41_:.mot"}},   CreateFirmwareCollectionForMirel},
    {"FN_Base_WRENDAL", {{"1", "wrendal_:.hex"}, {"2", "kv13_:.hex"}},   CreateFirmwareCollectionForWrendal},
};

std::vector<std::string> ReadFirmwarePatterns(const FirmwareCatalogProfile& family, const ProfileTextReader& read) {
  // Entries with a null name are skipped, so Qex and Harva give one pattern each. Whatever read
  // returns is kept, even an empty text, which later fails the creation.
  std::vector<std::string> patterns;
  for (const FirmwarePatternEntry& entry : family.entries) {
    if (entry.name) patterns.push_back(read(family.section, entry.name, entry.fallback));
  }
  return patterns;
}
