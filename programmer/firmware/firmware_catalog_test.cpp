/*
 * Tests the four firmware catalogs on small files written into a scratch folder. Each test makes a
 * catalog from pattern texts, loads the folder, turns the results into Entry values and compares
 * them with the expected newest-first order. Describe turns an info into its version text and its
 * file name relative to the folder, List walks an enumerator one entry at a time, and Latest asks
 * GetLatest. The later tests cover version lookup, empty catalogs, the enumerator's bounds,
 * pattern splitting and the profile table that supplies the patterns.
 */
#include "programmer/firmware/firmware_catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "framework/step_test_support.h"
#include "platform/scratch_folder.h"
#include "programmer/firmware/firmware_version.h"

namespace {

namespace fs = std::filesystem;

using Creator = bool (*)(std::span<const std::string>, Ref<IFirmwareCol>*);

// One catalog entry as the device list sees it: its version text and the
// name of its file.
struct Entry {
  std::string version;
  std::string file;
  bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Entry& e) { return os << e.version << " <- " << e.file; }

class FirmwareCatalogTest : public ::testing::Test {
 protected:
  void Touch(const std::vector<std::string>& names) {
    // Each file holds the same short text; only its name matters to the catalogs.
    for (const std::string& name : names) std::ofstream(dir_ / name) << "firmware";
  }
  // The trailing slash matters, because Load builds each path as folder + name.
  std::string Folder() const { return dir_.string() + "/"; }

  Ref<IFirmwareCol> Make(Creator create, std::vector<std::string> patterns) {
    Ref<IFirmwareCol> col;
    // The creator must both succeed and hand back a catalog.
    RequireStep(create(patterns, &col) && col);
    return col;
  }

  Entry Describe(IFirmwareInfo* info) {
    Entry e;
    Ref<IFirmwareVersion> version;
    RequireStep(info->GetVersion(&version) && version);
    EXPECT_TRUE(version->GetText(&e.version));
    std::string path;
    // An info without a path, such as the no-firmware one, leaves file empty; otherwise the folder
    // prefix is checked and cut off.
    if (info->GetPath(&path)) {
      EXPECT_EQ(path.rfind(Folder(), 0), 0u) << path;
      e.file = path.substr(Folder().size());
    }
    return e;
  }

  std::vector<Entry> List(IFirmwareCol* col) {
    Ref<IEnumFirmwareInfo> it;
    RequireStep(col->Enumerate(&it) == S_OK && it);
    std::vector<Entry> entries;
    // A one-slot span: each call to Next fills at most one entry, and the loop ends at the first
    // answer other than S_OK.
    Ref<IFirmwareInfo> info[1];
    while (it->Next(info, nullptr) == S_OK) entries.push_back(Describe(info[0].get()));
    return entries;
  }

  Entry Latest(IFirmwareCol* col) {
    Ref<IFirmwareInfo> info;
    RequireStep(col->GetLatest(&info) && info);
    return Describe(info.get());
  }

  ScratchFolder scratch_;
  const fs::path dir_ = scratch_.path();
};

TEST_F(FirmwareCatalogTest, QexFilesAreReadAndListedNewestFirst) {
  Touch({"qex_v1.002.frm", "qex_v1.2.frm", "qex_build_57.frm", "qex_BUILD 57.frm", "qex_test.frm", "qex_v12.frm",
         "QEX_V0.9.FRM", "qex_v1.2.mot", "tz4100_v9.0.frm", "qex_v1.3.frm.bak"});
  // A folder whose name fits the pattern is not listed, and neither are the .mot file, the Harva
  // name or the .bak name; the upper-case name is listed, so matching ignores case.
  fs::create_directory(dir_ / "qex_v9.9.frm");
  Ref<IFirmwareCol> col = Make(CreateFirmwareCollectionForQex, {"qex_:.frm"});
  // Load answers true because every matching name gave some version, with "test" and "v12" reading
  // as unknown.
  EXPECT_TRUE(col->Load(Folder()));

  // Among equal versions the file the sorted search gives later stands first.
  EXPECT_EQ(List(col.get()), (std::vector<Entry>{
                                 {"v1.002", "qex_v1.2.frm"},
                                 {"v1.002", "qex_v1.002.frm"},
                                 {"v0.009", "QEX_V0.9.FRM"},
                                 {"build 57", "qex_build_57.frm"},
                                 {"build 57", "qex_BUILD 57.frm"},
                                 {"[Unknown]", "qex_v12.frm"},
                                 {"[Unknown]", "qex_test.frm"},
                             }));
  EXPECT_EQ(Latest(col.get()), (Entry{"v1.002", "qex_v1.2.frm"}));
}

TEST_F(FirmwareCatalogTest, NewVersionsComeBeforeBuildNumbersBeforeUnknown) {
  // Across kinds the order is versions, then build numbers, then unknown texts, whatever order the
  // files were made in.
  Touch({"tz4100_x.frm", "tz4100_build 900.frm", "tz4100_v1.010.frm"});
  Ref<IFirmwareCol> col = Make(CreateFirmwareCollectionForHarva, {"tz4100_:.frm"});
  EXPECT_TRUE(col->Load(Folder()));
  EXPECT_EQ(List(col.get()), (std::vector<Entry>{
                                 {"v1.010", "tz4100_v1.010.frm"},
                                 {"build 900", "tz4100_build 900.frm"},
                                 {"[Unknown]", "tz4100_x.frm"},
                             }));
  EXPECT_EQ(Latest(col.get()), (Entry{"v1.010", "tz4100_v1.010.frm"}));
}

TEST_F(FirmwareCatalogTest, LaterPatternsWinAmongEqualVersions) {
  Touch({"mirel_v1.20.mot", "kv41_v1.020.mot", "kv41_build_3.mot", "mirel_v1.3.mot"});
  // kv41_v1.020 comes from the second pattern, which is searched after the first, so it lands
  // ahead of the equal mirel_v1.20.
  Ref<IFirmwareCol> col = Make(CreateFirmwareCollectionForMirel, {"mirel_:.mot", "kv41_:.mot"});
  EXPECT_TRUE(col->Load(Folder()));
  EXPECT_EQ(List(col.get()), (std::vector<Entry>{
                                 {"v1.020", "kv41_v1.020.mot"},
                                 {"v1.020", "mirel_v1.20.mot"},
                                 {"v1.003", "mirel_v1.3.mot"},
                                 {"build 3", "kv41_build_3.mot"},
                             }));
}

TEST_F(FirmwareCatalogTest, KV13FilesThatGiveNoVersionAreLeftOutAndFailTheLoad) {
  // kv13_7.hex and kv13_.hex give no version under the KV-13 rule, so they are left out and Load
  // answers false while keeping the rest; the text "2.3" reads as v0.0.
  Touch({"kv13_v23.hex", "kv13_2.3.hex", "kv13_7.hex", "wrendal_v2.4.hex", "kv13_.hex"});
  Ref<IFirmwareCol> col = Make(CreateFirmwareCollectionForWrendal, {"wrendal_:.hex", "kv13_:.hex"});
  EXPECT_FALSE(col->Load(Folder()));
  EXPECT_EQ(List(col.get()), (std::vector<Entry>{
                                 {"v2.4", "wrendal_v2.4.hex"},
                                 {"v2.3", "kv13_v23.hex"},
                                 {"v0.0", "kv13_2.3.hex"},
                             }));

  Touch({"kv13_v2.3.hex"});
  // A catalog of the KV-13 pattern alone still meets the two rejected files, so its load fails
  // again.
  Ref<IFirmwareCol> again = Make(CreateFirmwareCollectionForWrendal, {"kv13_:.hex"});
  EXPECT_FALSE(again->Load(Folder()));
  // "kv13_v2.3" sorts before "kv13_v23", so the latter stands first.
  EXPECT_EQ(List(again.get()), (std::vector<Entry>{
                                   {"v2.3", "kv13_v23.hex"},
                                   {"v2.3", "kv13_v2.3.hex"},
                                   {"v0.0", "kv13_2.3.hex"},
                               }));
}

TEST_F(FirmwareCatalogTest, FindByVersionTextGivesTheNewestEntryOfThatVersion) {
  Touch({"qex_v1.002.frm", "qex_v1.2.frm", "qex_build_57.frm", "qex_test.frm"});
  Ref<IFirmwareCol> col = Make(CreateFirmwareCollectionForQex, {"qex_:.frm"});
  ASSERT_TRUE(col->Load(Folder()));

  struct Case {
    const char* text;
    bool found;
    const char* file;
  };
  // Matching compares parsed versions, not texts: "V1.002" finds the entry of "v1.2", and
  // "BUILD_57" the one of "build 57". Between the equal v1.2 and v1.002, the file listed first
  // wins.
  const Case cases[] = {
      {"v1.2", true, "qex_v1.2.frm"},
      {"V1.002", true, "qex_v1.2.frm"},
      {"build 57", true, "qex_build_57.frm"},
      {"BUILD_57", true, "qex_build_57.frm"},
      {"[Unknown]", true, "qex_test.frm"},  // reads as build 0, as the unknown file does
      {"v1.3", false, ""},
      {"build 58", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ref<IFirmwareInfo> info;
    ASSERT_EQ(col->FindByVersionText(c.text, &info), c.found);
    if (!c.found) {
      // A failed search leaves info empty.
      EXPECT_FALSE(info);
      continue;
    }
    EXPECT_EQ(Describe(info.get()).file, c.file);
  }

  // The KV-13 rule fails on short texts; so does the search.
  Ref<IFirmwareCol> units = Make(CreateFirmwareCollectionForWrendal, {"kv13_:.hex"});
  Ref<IFirmwareInfo> none;
  // The parse fails here, so the search fails even though this catalog was never loaded.
  EXPECT_FALSE(units->FindByVersionText("7", &none));
  Ref<IFirmwareVersion> version;
  EXPECT_FALSE(units->ParseVersion("7", &version));
  // "v23" reads as v2.3, the same way kv13_v23.hex is listed above.
  ASSERT_TRUE(units->ParseVersion("v23", &version));
  std::string text;
  version->GetText(&text);
  EXPECT_EQ(text, "v2.3");
}

TEST_F(FirmwareCatalogTest, EmptyCatalogAnswersWithNoFirmware) {
  Touch({"qex_v1.0.mot"});
  // A folder with no matching files and a folder that does not exist both load as empty and answer
  // true.
  for (const std::string& folder : {Folder(), Folder() + "missing/"}) {
    SCOPED_TRACE(folder);
    Ref<IFirmwareCol> col = Make(CreateFirmwareCollectionForQex, {"qex_:.frm"});
    EXPECT_TRUE(col->Load(folder));

    Ref<IFirmwareInfo> latest;
    ASSERT_TRUE(col->GetLatest(&latest));
    std::string path = "untouched";
    // The no-firmware info has no path and leaves the string as it was.
    EXPECT_FALSE(latest->GetPath(&path));
    EXPECT_EQ(path, "untouched");
    Ref<IFirmwareVersion> version;
    ASSERT_TRUE(latest->GetVersion(&version));
    std::string text;
    version->GetText(&text);
    EXPECT_EQ(text, "N/A");
    Ref<IFirmwareVersion> na;
    GetFirmwareVersionNA(&na);
    // Its version is the very object that GetFirmwareVersionNA hands out.
    EXPECT_EQ(version.get(), na.get());
    Ref<IFirmwareVersion> other;
    ASSERT_TRUE(col->ParseVersion("build_1", &other));
    EXPECT_EQ(version->Compare(other.get()), 1);

    Ref<IFirmwareInfo> found;
    EXPECT_FALSE(col->FindByVersionText("v1.0", &found));
    EXPECT_TRUE(List(col.get()).empty());
  }
}

TEST_F(FirmwareCatalogTest, EnumeratorWalksItsOwnCopyOfTheEntries) {
  Touch({"qex_v1.0.frm", "qex_v2.0.frm", "qex_v3.0.frm"});
  Ref<IEnumFirmwareInfo> it;
  {
    Ref<IFirmwareCol> col = Make(CreateFirmwareCollectionForQex, {"qex_:.frm"});
    ASSERT_TRUE(col->Load(Folder()));
    // The catalog is released at the end of this block while the enumerator lives on.
    ASSERT_EQ(col->Enumerate(&it), S_OK);
  }  // the enumerator keeps the entries after the catalog went

  Ref<IFirmwareInfo> out[2];
  uint32_t fetched = 99;
  // A zero-length span fetches nothing and answers S_FALSE, writing 0 over the 99.
  EXPECT_EQ(it->Next(std::span<Ref<IFirmwareInfo>>(out, 0), &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);

  // Three entries: the first call returns two, the next returns one with S_OK, and then none with
  // S_FALSE.
  EXPECT_EQ(it->Next(out, &fetched), S_OK);
  EXPECT_EQ(fetched, 2u);
  EXPECT_EQ(Describe(out[0].get()).version, "v3.000");
  EXPECT_EQ(Describe(out[1].get()).version, "v2.000");

  EXPECT_EQ(it->Next(out, &fetched), S_OK);  // fewer than asked is still success
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(Describe(out[0].get()).version, "v1.000");
  EXPECT_EQ(it->Next(out, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);

  EXPECT_EQ(it->Reset(), S_OK);
  // Reset and then Skip(1) move past v3.000, so the next entry is v2.000.
  EXPECT_EQ(it->Skip(1), S_OK);
  EXPECT_EQ(it->Next(std::span<Ref<IFirmwareInfo>>(out, 1), nullptr), S_OK);
  EXPECT_EQ(Describe(out[0].get()).version, "v2.000");

  // Skipping past the end stops at the end; a huge count does not wrap round.
  EXPECT_EQ(it->Skip(0xFFFFFFFFu), S_OK);
  EXPECT_EQ(it->Next(out, &fetched), S_FALSE);
  EXPECT_EQ(it->Skip(5), S_OK);
  EXPECT_EQ(it->Reset(), S_OK);
  EXPECT_EQ(it->Next(std::span<Ref<IFirmwareInfo>>(out, 1), &fetched), S_OK);
  EXPECT_EQ(Describe(out[0].get()).version, "v3.000");

  Ref<IEnumFirmwareInfo> clone;
  EXPECT_EQ(it->Clone(&clone), E_NOTIMPL);
  EXPECT_FALSE(clone);
}

TEST_F(FirmwareCatalogTest, PatternsSplitAtTheirFirstColonOrFailTheCreation) {
  // Only "fw_build_7v:.bin" ends in "v:.bin"; its version text "build_7" lies between "fw_" and
  // that suffix.
  Touch({"fw_build_7v:.bin", "fw_:vbuild_8.bin"});
  Ref<IFirmwareCol> col = Make(CreateFirmwareCollectionForQex, {"fw_:v:.bin"});
  ASSERT_TRUE(col);
  EXPECT_TRUE(col->Load(Folder()));
  EXPECT_EQ(List(col.get()), (std::vector<Entry>{{"build 7", "fw_build_7v:.bin"}}));

  const Creator creators[] = {CreateFirmwareCollectionForQex, CreateFirmwareCollectionForHarva,
                              CreateFirmwareCollectionForMirel, CreateFirmwareCollectionForWrendal};
  for (Creator create : creators) {
    Ref<IFirmwareCol> out = col;
    // Both failures leave out holding the catalog it was given, as the check below shows.
    EXPECT_FALSE(create(std::vector<std::string>{"a_:.x", "no colon"}, &out));
    EXPECT_FALSE(create(std::vector<std::string>{""}, &out));
    EXPECT_EQ(out.get(), col.get());
  }

  // A '*' in a pattern from the profile may make the prefix longer than the
  // file name it matched: the file then has no version text.
  Touch({"q.frm"});
  // The prefix "q*******" is eight characters against the five of "q.frm", so the cut yields no
  // text and the entry reads as unknown.
  Ref<IFirmwareCol> starred = Make(CreateFirmwareCollectionForQex, {"q*******:.frm"});
  EXPECT_TRUE(starred->Load(Folder()));
  EXPECT_EQ(List(starred.get()), (std::vector<Entry>{{"[Unknown]", "q.frm"}}));
}

TEST_F(FirmwareCatalogTest, ProfileEntriesOverrideTheDefaultPatterns) {
  // Absent entries read as their defaults.
  auto defaults = [](std::string_view, std::string_view, std::string_view fallback) { return std::string(fallback); };
  // expected holds each family's default patterns in table order.
  const std::vector<std::string> expected[4] = {
      {"qex_:.frm"}, {"tz4100_:.frm"}, {"mirel_:.mot", "kv41_:.mot"}, {"wrendal_:.hex", "kv13_:.hex"}};
  const char* sections[4] = {"FN_Base_QEX", "FN_Base_HARVA", "FN_Base_MIREL", "FN_Base_WRENDAL"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(sections[i]);
    EXPECT_STREQ(kFirmwareCatalogProfiles[i].section, sections[i]);
    EXPECT_EQ(ReadFirmwarePatterns(kFirmwareCatalogProfiles[i], defaults), expected[i]);
  }

  std::map<std::string, std::string> profile = {
      {"FN_Base_QEX/1", "qex_v:.frm"},
      {"FN_Base_MIREL/2", ""},
  };
  // Keys join section and entry with a slash; any entry not in the map falls back to its default.
  auto read = [&](std::string_view section, std::string_view entry, std::string_view fallback) {
    auto it = profile.find(std::string(section) + "/" + std::string(entry));
    return it == profile.end() ? std::string(fallback) : it->second;
  };

  Touch({"qex_v1.2.frm", "qex_build_5.frm", "mirel_v1.0.mot"});
  const FirmwareCatalogProfile& qex = kFirmwareCatalogProfiles[0];
  Ref<IFirmwareCol> col;
  // qex_build_5.frm no longer matches the prefix "qex_v", so only one file is listed.
  ASSERT_TRUE(qex.create(ReadFirmwarePatterns(qex, read), &col));
  EXPECT_TRUE(col->Load(Folder()));
  // The prefix now takes the 'v', so the rest no longer reads as a version.
  EXPECT_EQ(List(col.get()), (std::vector<Entry>{{"[Unknown]", "qex_v1.2.frm"}}));

  // Present but empty is an empty pattern, which has no colon.
  const FirmwareCatalogProfile& mirel = kFirmwareCatalogProfiles[2];
  // Entry 2, present but empty, comes through as an empty pattern.
  EXPECT_EQ(ReadFirmwarePatterns(mirel, read), (std::vector<std::string>{"mirel_:.mot", ""}));
  Ref<IFirmwareCol> none;
  EXPECT_FALSE(mirel.create(ReadFirmwarePatterns(mirel, read), &none));
  EXPECT_FALSE(none);
}

}  // namespace
