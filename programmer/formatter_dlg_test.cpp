// The Formatter dialog: its three layouts, drops on its zones, the settings
// it keeps between openings and the files it builds.

#include "programmer/formatter_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <string>
#include <vector>

#include "platform/ipv4.h"
#include "platform/test_interfaces.h"
#include "platform/widget_testing.h"
#include "programmer/firmware/test_files.h"
#include "programmer/pennock_dlg.h"
#include "programmer/pennock_test_support.h"
#include "programmer/protocol/device_test_support.h"
#include "programmer/treelist/tree_list_ctrl.h"
#include "tools/devsim/device_simulator.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A bit file of `total` bytes with a header the loader takes.
std::string BitFile(size_t total) {
  // The header bytes are given with an explicit length because they contain NUL bytes, and a plain
  // literal would end at the first of them.
  std::string file("\x00\x09\x0F\xF0\x0F\xF0\x0F\xF0\x0F\xF0\x00\x00\x01", 13);
  // These two fields also contain NUL bytes, so each one carries its length too; the fixed part
  // comes to 13 + 7 + 5 = 25 bytes.
  file += std::string("a\x00\x04top\x00", 7);
  file += std::string("e\x00\x00\x03\x00", 5);
  // Pads the file up to `total` with bytes that vary by offset (i * 13, cut to a char), so the
  // images differ along their length; a total of 25 or less adds nothing.
  for (size_t i = file.size(); i < total; ++i) file += static_cast<char>(i * 13);
  return file;
}

std::string MotFile(uint32_t address, size_t size, uint8_t seed) {
  // The address goes in twice, as the start of the single data block and as the file's second
  // argument; the cut-file test depends on this file ending in an "S8" record.
  return devicetest::SRecordFile({{address, devicetest::Pattern(size, seed)}}, address);
}

// A scratch folder with the profile and the parts' source files, and the
// Formatter's options over it; messages are kept instead of shown.
class FormatterFixture : public ::testing::Test {
 protected:
  // A widget application has to exist before any dialog in a test is built.
  void SetUp() override { TestWidgetApplication(); }

  std::string MakeFile(const std::string& name, const std::string& contents) {
    // Returns the full path because that is what drops, the settings and the expectations all
    // compare against; writing the same name again replaces the file.
    WriteFileBytes(dir_.File(name), contents);
    return dir_.File(name);
  }

  FormatterOptions Options() {
    // Each call builds fresh options over the same profile file, so a dialog opened later reads
    // whatever an earlier one wrote when it closed.
    FormatterOptions options;
    options.profilePath = dir_.File("Pennock.ini");
    // Messages are collected rather than shown, so a test can compare them exactly and nothing
    // modal blocks it; the two file choosers stay empty unless a test sets its own.
    options.messages = [this](const std::string& text) { messages_.push_back(text); };
    options.workFolder = dir_.path();
    return options;
  }

  std::unique_ptr<CDlgFormatter> Open(FormatterLayout layout) {
    auto dialog = std::make_unique<CDlgFormatter>(Options());
    // The layout is chosen before show(), which is where the dialog builds its controls; kSh3
    // clears both flags, and that gives the SH-3 layout.
    dialog->SetSh2aLayout(layout == FormatterLayout::kSh2a);
    dialog->SetBootImageLayout(layout == FormatterLayout::kBootImage);
    dialog->show();
    return dialog;
  }

  ScratchFolder dir_;
  std::vector<std::string> messages_;
};

std::string ZoneText(const CDlgFormatter& dialog, int id) {
  const CFileDropTarget* zone = dialog.zone(id);
  // Gives "(no zone)" instead of dereferencing null, so a wrong id fails the expectation that
  // reads it rather than crashing the test.
  return zone ? zone->text().toStdString() : "(no zone)";
}

// What a drag of `paths` over the middle of control `id` is offered, and
// whether the drop there was taken.
struct DragResult {
  Qt::DropAction enterAction;
  bool enterAccepted;
  bool dropAccepted;
};
DragResult DragOnto(CDlgFormatter& dialog, int id, const std::vector<std::string>& paths) {
  // The mime data and both events live on the stack because sendEvent delivers them synchronously,
  // before this function returns.
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
  data.setUrls(urls);
  // The point is the centre of the control's geometry, and the events go to the dialog itself, so
  // the dialog's own hit test decides which zone, if any, is under it.
  const QPoint at = dialog.control(id)->geometry().center();
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(&dialog, &enter);
  // The drop is sent even after a refused enter, so the refused cases also check that a drop
  // without an accepted enter is not taken.
  QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(&dialog, &drop);
  // The enter event's action is read after delivery, and the dialog has set it by then: CopyAction
  // when it takes the drag, IgnoreAction when it does not.
  return {enter.dropAction(), enter.isAccepted(), drop.isAccepted()};
}

void Drop(CDlgFormatter& dialog, int id, const std::string& path) {
  const DragResult result = DragOnto(dialog, id, {path});
  // The drag is accepted even for files that later fail to load, because the zone and the single
  // local file decide it before anything is read.
  EXPECT_EQ(result.enterAction, Qt::CopyAction) << id;
  EXPECT_TRUE(result.dropAccepted) << id;
}

TEST_F(FormatterFixture, EachLayoutShowsItsControlsAndTitles) {
  struct Case {
    FormatterLayout layout;
    const char* screenshot;
    std::vector<int> shown;
    std::vector<int> hidden;
    const char* mpuTitle;
    const char* dspTitle;
    const char* binaryMpuLabel;
    const char* binaryDspLabel;
    std::vector<int> zones;
  };
  // The SH-3 layout has three zones, 1017 to 1019; SH-2A drops 1019 and adds zones 1035 and 1029
  // plus the binary output edits 1022 and 1023; the boot layout keeps only 1031 and 1033.
  const Case cases[] = {
      {FormatterLayout::kSh3, "formatter-sh3", {1025, 1017, 1024, 1018, 1026, 1019},
       {1022, 1023, 1034, 1035, 1028, 1029, 1030, 1031, 1032, 1033}, "Firmware for MPU (SH-3)",
       "Firmware for DSP (C6713)", "", "", {1017, 1018, 1019}},
      {FormatterLayout::kSh2a, "formatter-sh2a", {1022, 1023, 1025, 1017, 1024, 1018, 1034, 1035, 1028, 1029},
       {1026, 1019, 1030, 1031, 1032, 1033}, "Firmware for MPU (SH-2A)", "Firmware for DSP (C6747)",
       "(binary MPU): ", "(binary DSP): ", {1017, 1018, 1035, 1029}},
      {FormatterLayout::kBootImage, "formatter-boot", {1030, 1031, 1032, 1033},
       {1022, 1023, 1025, 1017, 1024, 1018, 1026, 1019, 1034, 1035, 1028, 1029}, "Firmware for MPU(SH-3)",
       "Firmware for DSP(C6713)", "", "", {1031, 1033}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenshot);
    auto dialog = Open(c.layout);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Formatter");
    EXPECT_EQ(dialog->layout(), c.layout);
    for (int id : c.shown) EXPECT_TRUE(dialog->control(id)->isVisible()) << id;
    for (int id : c.hidden) EXPECT_FALSE(dialog->control(id)->isVisible()) << id;
    // These controls are visible in every layout, and 1021, 1 and 2 are hidden in every one.
    for (int id : {1015, 1016, 1020, 1014, 1027}) EXPECT_TRUE(dialog->control(id)->isVisible()) << id;
    for (int id : {1021, 1, 2}) EXPECT_FALSE(dialog->control(id)->isVisible()) << id;
    // The casts depend on 1025 and 1024 being group boxes and on 1012 and 1013 being labels, in
    // each layout.
    EXPECT_EQ(static_cast<QGroupBox*>(dialog->control(1025))->title().toStdString(), c.mpuTitle);
    EXPECT_EQ(static_cast<QGroupBox*>(dialog->control(1024))->title().toStdString(), c.dspTitle);
    EXPECT_EQ(static_cast<QLabel*>(dialog->control(1012))->text().toStdString(), c.binaryMpuLabel);
    EXPECT_EQ(static_cast<QLabel*>(dialog->control(1013))->text().toStdString(), c.binaryDspLabel);
    // Every zone of the layout, the .bin ones included, shows its part's
    // hint; nothing is built yet.
    for (int id : c.zones) {
      // Zone 1019 is the only zone for .bit files; every other zone asks for .mot.
      EXPECT_EQ(ZoneText(*dialog, id), id == 1019 ? "Drop a .bit file here" : "Drop a .mot file here") << id;
    }
    // Building is off while parts are missing, but reloading stays on even when the settings name
    // no files.
    EXPECT_FALSE(dialog->buildButton()->isEnabled());
    EXPECT_TRUE(dialog->reloadButton()->isEnabled());
    // The screenshot name also serves as the trace label, so a failure shows which layout it came
    // from.
    EXPECT_TRUE(SaveScreenshot(dialog.get(), c.screenshot));
    // Rejecting still goes through done(), which writes the settings, so each case leaves the
    // profile as it found it: empty.
    dialog->reject();
  }
}

TEST_F(FormatterFixture, DropsLoadOneFileOnAZone) {
  // The file's data sits at 0x1000, yet the part's destination is 0x10000: the zone, not the file,
  // sets where a part goes.
  const std::string mpu = MakeFile("mpu.mot", MotFile(0x1000, 0x100, 1));
  const std::string dsp = MakeFile("dsp.mot", MotFile(0x2000, 0x40, 2));
  auto dialog = Open(FormatterLayout::kSh3);

  // One file on a zone is taken and shown with its size and time.
  Drop(*dialog, 1017, mpu);
  ASSERT_TRUE(dialog->part(1017).IsValid());
  EXPECT_EQ(dialog->part(1017).GetDestination(), 0x10000u);
  const size_t size = dialog->part(1017).GetImage().size();
  // 0x100 data bytes with 8 bytes before and 8 after make 272.
  EXPECT_EQ(size, 8u + 0x100 + 8);
  const std::string text = ZoneText(*dialog, 1017);
  // rfind at position 0 is a prefix check; the time inside the brackets changes from run to run,
  // so only the prefix and the closing bracket are fixed.
  EXPECT_EQ(text.rfind("mpu.mot (" + std::to_string(size) + " Bytes) [", 0), 0u) << text;
  EXPECT_EQ(text.back(), ']');
  // "mpu.mot (272 Bytes) []" is 22 characters, so a longer text means the brackets hold a time.
  EXPECT_GT(text.size(), std::string("mpu.mot (272 Bytes) []").size());

  // Two files, a control that is no zone, or no file at all: no drop.
  struct Refused {
    const char* what;
    int id;
    std::vector<std::string> paths;
  };
  // The refusals cover two files, two controls that are not zones (1015, the output name, and
  // 1016, a button) and an empty URL list.
  const Refused refused[] = {
      {"two files", 1018, {mpu, dsp}},
      {"the output name", 1015, {dsp}},
      {"a button", 1016, {dsp}},
      {"nothing", 1018, {}},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    const DragResult result = DragOnto(*dialog, r.id, r.paths);
    // A refused enter leaves IgnoreAction, so the drop that follows is not taken either.
    EXPECT_EQ(result.enterAction, Qt::IgnoreAction);
    EXPECT_FALSE(result.enterAccepted);
    EXPECT_FALSE(result.dropAccepted);
  }
  // After every refusal, zone 1018 still has no part and still shows its hint.
  EXPECT_FALSE(dialog->part(1018).IsValid());
  EXPECT_EQ(ZoneText(*dialog, 1018), "Drop a .mot file here");

  // A file that does not load leaves the zone and its part as they were.
  const std::string notBit = MakeFile("notes.bit", "just some text");
  // Neither file loads, yet Drop's expectations still pass; the failure shows only in the zone and
  // part being left untouched.
  Drop(*dialog, 1017, dir_.File("missing.mot"));
  Drop(*dialog, 1019, notBit);
  EXPECT_EQ(ZoneText(*dialog, 1017), text);
  EXPECT_EQ(dialog->part(1017).GetImage().size(), size);
  EXPECT_EQ(ZoneText(*dialog, 1019), "Drop a .bit file here");
  EXPECT_FALSE(dialog->part(1019).IsValid());

  // A zone id the layout has not is ignored.
  EXPECT_TRUE(dialog->OnFileDropped(1031, mpu));
  EXPECT_FALSE(dialog->part(1031).IsValid());
  EXPECT_FALSE(dialog->OnFileDropped(1018, dir_.File("missing.mot")));
  dialog->reject();
}

// A part copied while still being written, or downloaded only in part,
// ends at a line end before its end record: the drop is taken with what it
// holds, and the user is told as for a file cut inside a line.
TEST_F(FormatterFixture, APartCutShortIsToldAndShown) {
  const std::string whole = MotFile(0x1000, 0x100, 1);
  // Cutting just before the last "S8" leaves the text ending at the line end of the last data
  // record.
  const std::string cutAtLineEnd = whole.substr(0, whole.rfind("S8"));
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"at a line end", cutAtLineEnd, "The file contains an invalid format."},
      {"inside a line", cutAtLineEnd + "S2241000", "The file contains an invalid format.\n'S2241000'"},
  };
  auto dialog = Open(FormatterLayout::kSh3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the first case's message does not count in the second.
    messages_.clear();
    // Both cases reuse the name cut.mot, so the zone text checked below does not depend on which
    // file came first.
    Drop(*dialog, 1017, MakeFile("cut.mot", c.text));
    EXPECT_EQ(messages_, std::vector<std::string>{c.message});
    ASSERT_TRUE(dialog->part(1017).IsValid());
    // The 0x100 bytes read and no entry address.
    EXPECT_EQ(dialog->part(1017).GetImage().size(), 8u + 0x100 + 8);
    EXPECT_EQ(ZoneText(*dialog, 1017).rfind("cut.mot (272 Bytes) [", 0), 0u) << ZoneText(*dialog, 1017);
  }
  // A whole file loads without a word.
  messages_.clear();
  Drop(*dialog, 1017, MakeFile("whole.mot", whole));
  // The whole file loads without adding any message, so the messages above come only from the
  // cuts.
  EXPECT_TRUE(messages_.empty());
  dialog->reject();
}

// Drops the three SH-3 parts and names the output.
void FillSh3(CDlgFormatter& dialog, const std::string& mpu, const std::string& dsp, const std::string& bit,
             const std::string& output) {
  // The three SH-3 zones are filled before the output name is set, and every drop must be
  // accepted.
  Drop(dialog, 1017, mpu);
  Drop(dialog, 1018, dsp);
  Drop(dialog, 1019, bit);
  dialog.outputEdit()->setText(QString::fromStdString(output));
}

TEST_F(FormatterFixture, BuildsAPackageAndBuildsItAgainAfterReopening) {
  const std::string mpu = MakeFile("mpu.mot", MotFile(0x1000, 0x100, 1));
  const std::string dsp = MakeFile("dsp.mot", MotFile(0x2000, 0x45, 2));
  const std::string bit = MakeFile("fpga.bit", BitFile(1001));
  const std::string output = dir_.File("qex_v1.002.frm");
  // The sizes are taken while the first dialog is alive, because the reopened dialog starts with
  // empty images.
  size_t a = 0, b = 0, c = 0;
  {
    auto dialog = Open(FormatterLayout::kSh3);
    FillSh3(*dialog, mpu, dsp, bit, output);
    EXPECT_TRUE(dialog->buildButton()->isEnabled());
    // Without an output name there is nothing to build.
    dialog->outputEdit()->clear();
    EXPECT_FALSE(dialog->buildButton()->isEnabled());
    dialog->outputEdit()->setText(QString::fromStdString(output));
    EXPECT_TRUE(dialog->buildButton()->isEnabled());

    // Enter builds nothing and leaves the dialog open.
    QTest::keyClick(dialog->outputEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(std::filesystem::exists(output));

    a = dialog->part(1017).GetImage().size();
    b = dialog->part(1018).GetImage().size();
    c = dialog->part(1019).GetImage().size();
    // A 1001-byte bit file gives a 1008-byte image.
    EXPECT_EQ(c, 1008u);
    QTest::mouseClick(dialog->buildButton(), Qt::LeftButton);
    // A successful build closes the dialog; the test waits up to 2 s for that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 2000));
  }
  const Bytes first = ReadFileBytes(output);
  // Each of the three parts gets an 8-byte header (length, destination) before its image, and a
  // 4-byte zero word ends the file: 24 + 272 + 85 + 1008 + 4 = 1393.
  EXPECT_EQ(first.size(), 24 + a + b + c + 4);
  EXPECT_TRUE(messages_.empty());

  // Reopened: the parts come back from the settings without their images.
  std::filesystem::remove(output);
  auto dialog = Open(FormatterLayout::kSh3);
  // The output path comes back from the settings written when the first dialog closed.
  EXPECT_EQ(dialog->outputEdit()->text().toStdString(), output);
  for (int id : {1017, 1018, 1019}) {
    EXPECT_TRUE(dialog->part(id).IsValid()) << id;
    // Reopened parts are valid with 0 bytes: the settings keep each part's file name and folder,
    // not its image.
    EXPECT_NE(ZoneText(*dialog, id).find(" (0 Bytes) ["), std::string::npos) << ZoneText(*dialog, id);
  }
  EXPECT_EQ(dialog->part(1017).GetFileName(), "mpu.mot");
  EXPECT_EQ(dialog->part(1017).GetFolder(), dir_.path().string());
  EXPECT_TRUE(dialog->buildButton()->isEnabled());
  // The build reads the files again: never a package of the end mark alone.
  QTest::mouseClick(dialog->buildButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 2000));
  // A byte-for-byte match shows the files were read again and placed at the same destinations as
  // before.
  EXPECT_EQ(ReadFileBytes(output), first);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FormatterFixture, ReloadAllBringsTheImagesBack) {
  const std::string mpu = MakeFile("mpu.mot", MotFile(0x1000, 0x100, 1));
  const std::string dsp = MakeFile("dsp.mot", MotFile(0x2000, 0x45, 2));
  {
    auto dialog = Open(FormatterLayout::kBootImage);
    Drop(*dialog, 1031, mpu);
    Drop(*dialog, 1033, dsp);
    // In the boot layout the zones set destinations 0 and 0x600000, whatever the files' own
    // addresses.
    EXPECT_EQ(dialog->part(1031).GetDestination(), 0u);
    EXPECT_EQ(dialog->part(1033).GetDestination(), 0x600000u);
    dialog->reject();
  }
  auto dialog = Open(FormatterLayout::kBootImage);
  // After reopening, the part has no image until something reads it again.
  EXPECT_TRUE(dialog->part(1031).GetImage().empty());
  // Reload All reads every part the settings name, so the zone shows the real size again.
  QTest::mouseClick(dialog->reloadButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->part(1031).GetImage().size(), 8u + 0x100 + 8);
  EXPECT_NE(ZoneText(*dialog, 1031).find("mpu.mot (272 Bytes) ["), std::string::npos);
  // The boot layout's parts share their sections with the MPU and DSP
  // parts of the others.
  dialog->reject();
  // An SH-3 dialog opened after the boot dialog was rejected finds the boot parts' file names in
  // its own MPU and DSP zones.
  auto sh3 = Open(FormatterLayout::kSh3);
  EXPECT_EQ(sh3->part(1017).GetFileName(), "mpu.mot");
  EXPECT_EQ(sh3->part(1018).GetFileName(), "dsp.mot");
  sh3->reject();
}

TEST_F(FormatterFixture, AStoredFileThatWillNotLoadStopsTheBuild) {
  const std::string mpu = MakeFile("mpu.mot", MotFile(0x1000, 0x100, 1));
  const std::string dsp = MakeFile("dsp.mot", MotFile(0x2000, 0x45, 2));
  // A small bit file is enough here, because the build must stop before anything is written.
  const std::string bit = MakeFile("fpga.bit", BitFile(200));
  const std::string output = dir_.File("out.frm");
  {
    auto dialog = Open(FormatterLayout::kSh3);
    FillSh3(*dialog, mpu, dsp, bit, output);
    dialog->reject();
  }
  // Only the DSP file is removed after its name is saved, so the reload fails on that part alone.
  std::filesystem::remove(dsp);
  auto dialog = Open(FormatterLayout::kSh3);
  QTest::mouseClick(dialog->buildButton(), Qt::LeftButton);
  // The short wait gives any deferred close time to happen before the dialog is checked as still
  // open.
  QTest::qWait(50);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(std::filesystem::exists(output));
  // The message names the part's full path, and it is the only message.
  EXPECT_EQ(messages_, std::vector<std::string>{"Cannot reload the file '" + dsp + "'."});
  dialog->reject();
}

TEST_F(FormatterFixture, Sh2aBuildWritesTheBinaryFiles) {
  const std::string output = dir_.File("sh2a.frm");
  auto dialog = Open(FormatterLayout::kSh2a);
  const int zones[] = {1017, 1018, 1035, 1029};
  // Each destination comes from its zone; the source files sit at 0, 0x100, 0x200 and 0x300.
  const uint32_t destinations[] = {0x20000, 0x500000, 0x580000, 0x5A0000};
  // The total starts at 4 for the end mark, and each part adds its 8-byte header and its image.
  size_t total = 4;
  for (size_t i = 0; i < std::size(zones); ++i) {
    // Sizes of 0x10 + i keep the four images apart even though they all share seed 3.
    Drop(*dialog, zones[i], MakeFile("part" + std::to_string(i) + ".mot", MotFile(0x100 * i, 0x10 + i, 3)));
    EXPECT_EQ(dialog->part(zones[i]).GetDestination(), destinations[i]);
    total += 8 + dialog->part(zones[i]).GetImage().size();
  }
  // Edits 1022 and 1023 name the binary MPU and DSP files the SH-2A build writes as well as the
  // package.
  static_cast<QLineEdit*>(dialog->control(1022))->setText(QString::fromStdString(dir_.File("mpu.bin")));
  static_cast<QLineEdit*>(dialog->control(1023))->setText(QString::fromStdString(dir_.File("dsp.bin")));
  dialog->outputEdit()->setText(QString::fromStdString(output));
  QTest::mouseClick(dialog->buildButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 2000));
  // The package holds exactly the four records and the end mark.
  EXPECT_EQ(ReadFileBytes(output).size(), total);
  EXPECT_EQ(ReadFileBytes(dir_.File("mpu.bin")), Bytes(4, 0));
  EXPECT_EQ(ReadFileBytes(dir_.File("dsp.bin")), Bytes(4, 0));
}

TEST_F(FormatterFixture, ProductionBuildKeepsTheDialogOpen) {
  // A minimal IPL S-record file, written with CRLF line ends like the file the build produces.
  const std::string ipl = MakeFile("ipl.mot", "S00600004844521B\r\nS107000001020304EE\r\nS9030000FC\r\n");
  int asked = 0;
  FormatterOptions options = Options();
  // Counts the requests, so the test can check the IPL file is asked for exactly once per build.
  options.chooseBootFile = [&](std::string* path) {
    ++asked;
    *path = ipl;
    return true;
  };
  CDlgFormatter dialog(options);
  dialog.SetBootImageLayout(true);
  dialog.show();
  Drop(dialog, 1031, MakeFile("boot.mot", MotFile(0x1000, 0x10, 4)));
  Drop(dialog, 1033, MakeFile("recovery.mot", MotFile(0x2000, 0x10, 5)));
  // An output name is set so the build button turns on, although the production build never writes
  // it.
  dialog.outputEdit()->setText("unused.frm");
  // With the production check on, the build writes an S-record file into the work folder instead
  // of a package.
  dialog.productionCheck()->setChecked(true);
  QTest::mouseClick(dialog.buildButton(), Qt::LeftButton);
  QTest::qWait(50);
  // Unlike a package build, the production build leaves the dialog open.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(messages_, std::vector<std::string>{"Choose IPL program in .mot extension"});
  const std::string text = ReadFileText(dir_.File("qex_for_production.mot"));
  // The IPL's first two lines come first, unchanged, and the parts follow as S3 records.
  EXPECT_EQ(text.rfind("S00600004844521B\r\nS107000001020304EE\r\nS3", 0), 0u) << text;
  // The file ends with the IPL's end line; with CRLF that line is 12 characters.
  EXPECT_EQ(text.substr(text.size() - 12), "S9030000FC\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("unused.frm")));
  // Escape closes.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(FormatterFixture, BuildMotWritesThePartsReadAgain) {
  const std::string boot = MakeFile("boot.mot", MotFile(0x1000, 0x10, 4));
  {
    auto dialog = Open(FormatterLayout::kBootImage);
    Drop(*dialog, 1031, boot);
    dialog->reject();
  }
  // Reopened, the boot part has no image until the command reads it.
  auto dialog = Open(FormatterLayout::kBootImage);
  // Called directly rather than through a button; it still has to read the boot part, which has no
  // image yet.
  dialog->OnBuildMot();
  // The MOT file goes into the work folder under this fixed name.
  const std::string text = ReadFileText(dir_.File("MPU_.mot"));
  // Header, the image (8 + 16 + 8 bytes) as two S3 records at 0, end record.
  EXPECT_EQ(text.rfind("S00A00007165782E6D6F7429\r\nS31500000000", 0), 0u) << text;
  EXPECT_NE(text.find("\r\nS31500000010"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 12), "S9030400F8\r\n");
  // Reading the part again adds no message.
  EXPECT_TRUE(messages_.empty());
  dialog->reject();
}

TEST_F(FormatterFixture, BrowsePutsTheChosenPathInTheOutputName) {
  FormatterOptions options = Options();
  // The chooser returns a fixed path without showing a dialog, so the test runs unattended.
  options.chooseOutputFile = [](std::string* path) {
    *path = "/somewhere/qex_v2.000.frm";
    return true;
  };
  CDlgFormatter dialog(options);
  dialog.show();
  // Control 1016 is the browse button.
  QTest::mouseClick(static_cast<QPushButton*>(dialog.control(1016)), Qt::LeftButton);
  EXPECT_EQ(dialog.outputEdit()->text().toStdString(), "/somewhere/qex_v2.000.frm");
  // Rejecting still writes the settings, so the chosen path survives a cancelled dialog.
  dialog.reject();
  // A fresh ProfileStore on the same file reads back what done() wrote, from section "Fmt", entry
  // "OutputPath".
  EXPECT_EQ(ProfileStore(dir_.File("Pennock.ini")).GetString("Fmt", "OutputPath", ""), "/somewhere/qex_v2.000.frm");
}

// The records of a package file by destination; empty when it is not one.
std::map<uint32_t, Bytes> PackageRecords(const Bytes& file) {
  std::map<uint32_t, Bytes> records;
  // Reads four bytes least significant first; each record has a length word, then a destination
  // word, then the data.
  auto word = [&](size_t at) {
    return static_cast<uint32_t>(file[at]) | static_cast<uint32_t>(file[at + 1]) << 8 |
           static_cast<uint32_t>(file[at + 2]) << 16 | static_cast<uint32_t>(file[at + 3]) << 24;
  };
  size_t at = 0;
  // The loop keeps going while another length word fits in the file.
  while (at + 4 <= file.size()) {
    const uint32_t length = word(at);
    // A zero length is the end mark, and only there are the records returned.
    if (length == 0) return records;
    // A record that runs past the end of the file stops the walk, and that gives the empty result.
    if (at + 8 + length > file.size()) break;
    // A later record with the same destination replaces the earlier one, so duplicate destinations
    // would show up as a smaller count.
    records[word(at + 4)] = Bytes(file.begin() + static_cast<long>(at + 8), file.begin() + static_cast<long>(at + 8 + length));
    at += 8 + length;
  }
  // A file without an end mark, or one cut short, gives an empty map, so checks on the count fail.
  return {};
}

std::string LatestVersion(const CTreeListCtrl* list) {
  if (list->GetCount() < 1) return "";
  // Column 3 of the first row holds the latest firmware version; a null text becomes an empty
  // string.
  const char* text = list->GetItemText(list->GetItemByIndex(0), 3);
  return text ? text : "";
}

// Started with -M, the main dialog's Formatter builds a package into the
// firmware folder; once it closes the package is the Qex's latest firmware
// and the Update programs exactly its records.
TEST_F(FormatterFixture, MainDialogOffersAndProgramsWhatTheFormatterBuilt) {
  devsim::SimulatedDevice qex;
  qex.kind = devsim::DeviceKind::Qex;
  qex.address = Ipv4(127, 0, 0, 31);
  // Port 0 leaves the port choice to the simulator, and the options below read the real ports back
  // after Start.
  qex.servicePort = 0;
  qex.versionRecords = "  1234\n";
  devsim::SimulatorConfig config;
  // The simulator listens both on the broadcast address of 127.0.0.x and on the device's own
  // address.
  config.bindAddresses = {Ipv4(127, 0, 0, 255), qex.address};
  config.discoveryPort = 0;
  config.devices = {qex};
  devsim::DeviceSimulator simulator(config);
  ASSERT_TRUE(simulator.Start());

  FirmwareFolder folder({});
  const std::string mpu = MakeFile("mpu.mot", MotFile(0x1000, 0x100, 1));
  const std::string dsp = MakeFile("dsp.mot", MotFile(0x2000, 0x45, 2));
  const std::string bit = MakeFile("fpga.bit", BitFile(1001));
  // The output goes into the firmware folder, so the main dialog can list the package once it is
  // written.
  const std::string output = folder.File("qex_v1.002.frm");

  PennockDlgOptions options;
  options.collections = folder.collections();
  options.reloadCollections = folder.reloader();
  options.lister = LoopbackAsASubnet;
  options.discoveryPort = simulator.discoveryPort();
  options.access.commandPort = simulator.servicePort(0);
  options.access.timings = devicetest::ShortTimings();
  options.access.timings.versionQueryMs = 500;
  options.showFormatter = true;
  options.formatter = Options();
  // The formatter gets the firmware folder's profile, so it and the main dialog share one settings
  // file.
  options.formatter.profilePath = folder.profilePath();
  CPennockDlg dialog(options);
  CTreeListCtrl* list = dialog.list();
  dialog.show();
  // Waits up to 5 s for discovery to list the device.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->GetCount() >= 1; }, 5000));
  // Before any package exists, the device's latest version shows "N/A".
  EXPECT_EQ(LatestVersion(list), "N/A");

  bool built = false;
  // The driver handles the formatter while it is modal, fills the SH-3 parts and builds from
  // inside it.
  ModalDriver driver({[&](QWidget* modal) {
    auto* formatter = qobject_cast<CDlgFormatter*>(modal);
    ASSERT_NE(formatter, nullptr);
    EXPECT_EQ(formatter->layout(), FormatterLayout::kSh3);
    FillSh3(*formatter, mpu, dsp, bit, output);
    QTest::mouseClick(formatter->buildButton(), Qt::LeftButton);
    built = true;
  }});
  QTest::mouseClick(dialog.formatterButton(), Qt::LeftButton);
  // The click returns only after the modal formatter has closed, so `built` shows whether the
  // driver ran.
  ASSERT_TRUE(built);
  const std::map<uint32_t, Bytes> records = PackageRecords(ReadFileBytes(output));
  ASSERT_EQ(records.size(), 3u);
  // The first record by destination is the MPU part at 0x10000.
  EXPECT_EQ(records.begin()->first, 0x10000u);

  // The version comes from the package's file name, qex_v1.002.frm, once the main dialog reloads
  // its catalogs.
  ASSERT_TRUE(QTest::qWaitFor([&] { return LatestVersion(list) == "v1.002"; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.updateButton()->isEnabled(); }, 2000));
  // The reboot prompt is answered; the progress dialog ends with its job.
  ModalDriver answers(std::vector<ModalDriver::Step>(4, [](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) box->button(QMessageBox::Ok)->click();
  }));
  QTest::mouseClick(dialog.updateButton(), Qt::LeftButton);
  // The simulator has flashed exactly the package's records, no more and no fewer.
  EXPECT_EQ(simulator.state(0).flashRecords, records);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  dialog.reject();
}

}  // namespace
