/*
 * Builds the Formatter dialog from the control table, scaling dialog units to pixels, and keeps
 * one DataBlock part per drop zone, with the bit zone getting a DataBlockForBit and the others
 * DataBlockForMot. On first show it applies the current layout's texts and visibility, swaps the
 * layout's zone labels for CFileDropTarget widgets and restores each part from the profile.
 * Dropping one local file on a zone loads it into that zone's part, and UpdateControls then
 * redraws the zones and enables Build. Building first reloads remembered parts that have no image,
 * then writes a production file or a package file; settings are written back once, when the dialog
 * closes.
 */
#include "programmer/formatter_dlg.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <cstdio>
#include <ctime>

#include "platform/dialog_support.h"
#include "programmer/formatter_controls.h"

namespace {

// Per-part entries live under each layout row's own section; only the output path sits in the Fmt
// section.
constexpr char kFmtSection[] = "Fmt";
constexpr char kOutputPathEntry[] = "OutputPath";
constexpr char kValidEntry[] = "Valid";
constexpr char kFilenameEntry[] = "Filename";
constexpr char kPathEntry[] = "Path";
constexpr char kTimeEntry[] = "Time";

// Zone -> the part behind it; the netlist, project, boot and recovery zones
// each have a part of their own.
constexpr int kBitPartZone = 1019;
// Parts exist for all seven zones whatever the layout, but only the zones named by the current
// layout's rows are loaded, shown, saved or built.
constexpr int kPartZones[] = {1017, 1018, 1019, 1035, 1029, 1031, 1033};

// Little-endian, lowest byte first: 0x0102 becomes 02 01 00 00 00 00 00 00.
std::vector<uint8_t> TimeBytes(int64_t seconds) {
  std::vector<uint8_t> bytes(8);
  const auto value = static_cast<uint64_t>(seconds);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

// Reverses TimeBytes; a shorter vector leaves the high bytes zero and bytes past the eighth are
// ignored.
int64_t TimeFromBytes(const std::vector<uint8_t>& bytes) {
  uint64_t value = 0;
  for (size_t i = 0; i < bytes.size() && i < 8; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return static_cast<int64_t>(value);
}

// "name (n Bytes) [local time]" for a loaded part.
std::string PartText(const DataBlock& part) {
  // A part that is not valid shows its drop hint instead of a file description.
  if (!part.IsValid()) return part.GetDropHint();
  char bytes[48];
  std::snprintf(bytes, sizeof bytes, " (%lu Bytes)", static_cast<unsigned long>(part.GetImage().size()));
  char when[128] = "";
  const auto seconds = static_cast<std::time_t>(part.GetFileTime());
  std::tm local{};
  // If the local time cannot be worked out, the brackets stay empty.
  if (::localtime_r(&seconds, &local)) std::strftime(when, sizeof when, "%c", &local);
  return part.GetFileName() + bytes + " [" + when + "]";
}

std::string FullPath(const DataBlock& part) {
  return (std::filesystem::path(part.GetFolder()) / part.GetFileName()).string();
}

// In open mode only an existing file may be chosen; on cancel or an empty selection it returns
// false and leaves *path untouched.
bool AskForFile(QWidget* parent, QFileDialog::AcceptMode mode, const char* suffix, std::string* path) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (suffix) dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  *path = dialog.selectedFiles().front().toStdString();
  return true;
}

}  // namespace

CFileDropTarget::CFileDropTarget(int controlId, QWidget* parent) : QWidget(parent), controlId_(controlId) {
  // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CFileDropTarget::setText(const QString& text) {
  text_ = text;
  update();
}

void CFileDropTarget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  painter.setPen(Qt::black);
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text_);
}

CDlgFormatter::CDlgFormatter(FormatterOptions options, QWidget* parent)
    : QDialog(parent), options_(std::move(options)), profile_(options_.profilePath) {
  setWindowTitle("Formatter");
  const QFontMetrics metrics = fontMetrics();
  // A horizontal dialog unit is a quarter of the average character width, a vertical one an eighth
  // of the line height. With a width of 6 px, x = 8 gives 8 * 6 / 4 = 12 px, and integer division
  // truncates.
  auto toPixels = [&](int16_t x, int16_t y, int16_t w, int16_t h) {
    return QRect(x * metrics.averageCharWidth() / 4, y * metrics.height() / 8, w * metrics.averageCharWidth() / 4,
                 h * metrics.height() / 8);
  };
  for (const FormatterControl& c : FormatterControls()) {
    const QString text = QString::fromUtf8(c.text);
    QWidget* widget = nullptr;
    switch (c.kind) {
      case FormatterControlKind::kGroup:
        widget = new QGroupBox(text, this);
        break;
      case FormatterControlKind::kStatic:
      case FormatterControlKind::kZone:
        widget = new QLabel(text, this);
        break;
      case FormatterControlKind::kEdit:
        widget = new QLineEdit(this);
        break;
      case FormatterControlKind::kButton: {
        auto* button = new QPushButton(text, this);
        // Enter builds nothing: no button is the default.
        button->setAutoDefault(false);
        widget = button;
        break;
      }
      case FormatterControlKind::kCheckBox:
        widget = new QCheckBox(text, this);
        break;
    }
    widget->setGeometry(toPixels(c.x, c.y, c.width, c.height));
    // Labels with id 0 are created but not stored, so they cannot be looked up later.
    if (c.id != 0) controls_[c.id] = widget;
  }
  // The template's OK is hidden and disabled, its cancel hidden.
  auto* ok = static_cast<QPushButton*>(controls_.at(1));
  ok->setEnabled(false);
  ok->setVisible(false);
  controls_.at(2)->setVisible(false);
  controls_.at(1021)->setVisible(false);
  resize(toPixels(0, 0, kFormatterWidth, kFormatterHeight).size());

  for (int zone : kPartZones) {
    std::unique_ptr<DataBlock> part;
    if (zone == kBitPartZone) {
      part = std::make_unique<DataBlockForBit>();
    } else {
      part = std::make_unique<DataBlockForMot>();
    }
    // Messages raised by a part while it loads reach the user through Tell.
    part->SetMessageSink([this](const std::string& text) { Tell(text); });
    parts_[zone] = std::move(part);
  }

  // Any edit of the output path re-evaluates whether Build may be pressed.
  connect(outputEdit(), &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  connect(static_cast<QPushButton*>(controls_.at(1016)), &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(reloadButton(), &QPushButton::clicked, this, [this] { OnReloadAll(); });
  connect(buildButton(), &QPushButton::clicked, this, [this] { OnBuildFile(); });
  connect(static_cast<QPushButton*>(controls_.at(1021)), &QPushButton::clicked, this, [this] { OnBuildMot(); });
  connect(static_cast<QPushButton*>(controls_.at(2)), &QPushButton::clicked, this, [this] { reject(); });
}

CDlgFormatter::~CDlgFormatter() = default;

FormatterLayout CDlgFormatter::layout() const {
  // The boot image flag wins over the sh2a flag.
  if (bootImage_) return FormatterLayout::kBootImage;
  return sh2a_ ? FormatterLayout::kSh2a : FormatterLayout::kSh3;
}

QWidget* CDlgFormatter::control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

// Returns null for a zone id still backed by its label, that is, one outside the current layout.
CFileDropTarget* CDlgFormatter::zone(int id) const { return dynamic_cast<CFileDropTarget*>(control(id)); }
QLineEdit* CDlgFormatter::outputEdit() const { return static_cast<QLineEdit*>(controls_.at(1015)); }
QPushButton* CDlgFormatter::buildButton() const { return static_cast<QPushButton*>(controls_.at(1014)); }
QPushButton* CDlgFormatter::reloadButton() const { return static_cast<QPushButton*>(controls_.at(1020)); }
QCheckBox* CDlgFormatter::productionCheck() const { return static_cast<QCheckBox*>(controls_.at(1027)); }
const DataBlock& CDlgFormatter::part(int zoneId) const { return *parts_.at(zoneId); }

DataBlock* CDlgFormatter::PartOf(int zoneId) const {
  auto it = parts_.find(zoneId);
  return it == parts_.end() ? nullptr : it->second.get();
}

void CDlgFormatter::showEvent(QShowEvent* event) {
  // Runs only on the first show, so showing the dialog again neither recreates zones nor rereads
  // the settings. done relies on this flag.
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void CDlgFormatter::OnInitDialog() {
  const FormatterLayout current = layout();
  const int index = static_cast<int>(current);
  for (const FormatterLayoutText& t : FormatterLayoutTexts()) {
    // Layout index 0 takes the sh3 column, 1 the sh2a column and any other the boot image column.
    const char* text = index == 0 ? t.sh3 : index == 1 ? t.sh2a : t.bootImage;
    if (!text) continue;
    QWidget* widget = controls_.at(t.id);
    // Only labels and group boxes take a layout text; other widget kinds keep their template text.
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
    if (auto* group = qobject_cast<QGroupBox*>(widget)) group->setTitle(text);
  }
  for (const FormatterControl& c : FormatterControls()) {
    // Controls shown in every layout or in none keep the visibility set at construction.
    if (c.id == 0 || c.shownIn == kShownInAll || c.shownIn == kShownInNone) continue;
    controls_.at(c.id)->setVisible((c.shownIn & LayoutBit(current)) != 0);
  }

  setAcceptDrops(true);
  // Drop targets are made only for this layout's rows, after the visibility loop, so each zone
  // copies the final hidden state of its label.
  for (const FormatterPartRow& row : FormatterLayoutRows(current)) {
    CreateDropZone(row.zone, new CFileDropTarget(row.zone, this));
  }
  ReadSettings();
  UpdateControls();
}

void CDlgFormatter::CreateDropZone(int controlId, QWidget* zoneWindow) {
  // The zone takes the static's place, text and font; the static goes.
  auto* zone = static_cast<CFileDropTarget*>(zoneWindow);
  QWidget* old = controls_.at(controlId);
  zone->setGeometry(old->geometry());
  zone->setFont(old->font());
  if (auto* label = qobject_cast<QLabel*>(old)) zone->setText(label->text());
  zone->setVisible(!old->isHidden());
  // The map entry is replaced before the old label is deleted, so controls_ never holds a freed
  // pointer.
  controls_[controlId] = zone;
  delete old;
}

void CDlgFormatter::ReadSettings() {
  for (const FormatterPartRow& row : FormatterLayoutRows(layout())) {
    // Missing entries read as a part that is not valid, with empty names.
    const bool valid = profile_.GetInt(row.section, kValidEntry, 0) != 0;
    std::string name = profile_.GetString(row.section, kFilenameEntry, "");
    std::string folder = profile_.GetString(row.section, kPathEntry, "");
    int64_t time = 0;
    // Without a Time entry the file time stays 0.
    if (auto bytes = profile_.GetBinary(row.section, kTimeEntry)) time = TimeFromBytes(*bytes);
    // Restores only the remembered state; the image stays empty until ReloadEmptyParts or a reload
    // loads the file.
    PartOf(row.zone)->SetStoredState(valid, std::move(name), std::move(folder), time);
  }
  outputEdit()->setText(QString::fromStdString(profile_.GetString(kFmtSection, kOutputPathEntry, "")));
}

void CDlgFormatter::WriteSettings() {
  for (const FormatterPartRow& row : FormatterLayoutRows(layout())) {
    const DataBlock& part = *PartOf(row.zone);
    profile_.WriteInt(row.section, kValidEntry, part.IsValid() ? 1 : 0);
    profile_.WriteString(row.section, kFilenameEntry, part.GetFileName());
    profile_.WriteString(row.section, kPathEntry, part.GetFolder());
    profile_.WriteBinary(row.section, kTimeEntry, TimeBytes(part.GetFileTime()));
  }
  profile_.WriteString(kFmtSection, kOutputPathEntry, outputEdit()->text().toStdString());
}

void CDlgFormatter::done(int result) {
  // Writes once, and only after OnInitDialog ran, so closing a dialog that was never shown leaves
  // the profile unchanged.
  if (initialised_ && !settingsWritten_) {
    settingsWritten_ = true;
    WriteSettings();
  }
  QDialog::done(result);
}

void CDlgFormatter::ShowPart(int zoneId) {
  CFileDropTarget* target = zone(zoneId);
  // Zones outside the current layout have no drop target and are skipped.
  if (!target) return;
  target->setText(QString::fromStdString(PartText(*PartOf(zoneId))));
}

void CDlgFormatter::UpdateControls() {
  for (const FormatterPartRow& row : FormatterLayoutRows(layout())) ShowPart(row.zone);
  reloadButton()->setEnabled(true);
  // Reload stays enabled. Build needs every part of the layout to be valid and a non-empty output
  // path.
  buildButton()->setEnabled(AllPartsValid() && !outputEdit()->text().isEmpty());
}

bool CDlgFormatter::AllPartsValid() const {
  for (const FormatterPartRow& row : FormatterLayoutRows(layout())) {
    if (!PartOf(row.zone)->IsValid()) return false;
  }
  return true;
}

std::vector<const DataBlock*> CDlgFormatter::LayoutParts() const {
  std::vector<const DataBlock*> parts;
  for (const FormatterPartRow& row : FormatterLayoutRows(layout())) parts.push_back(PartOf(row.zone));
  return parts;
}

bool CDlgFormatter::OnFileDropped(int zoneId, const std::string& path) {
  // Only the row whose zone matches is loaded, using that row's destination; a failed load returns
  // before the controls are refreshed.
  for (const FormatterPartRow& row : FormatterLayoutRows(layout())) {
    if (row.zone != zoneId) continue;
    ShowWaitCursor(true);
    const bool loaded = PartOf(zoneId)->Load(path.c_str(), row.destination);
    ShowWaitCursor(false);
    if (!loaded) return false;
  }
  UpdateControls();
  return true;
}

int CDlgFormatter::DropZoneAt(const QMimeData* data, const QPoint& pos, std::string* path) const {
  // A drop is accepted only for exactly one local file URL over a drop target whose id
  // IsFormatterZoneId accepts. Otherwise 0 is returned and *path is not written.
  if (!data || !data->hasUrls()) return 0;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return 0;
  const auto* target = dynamic_cast<const CFileDropTarget*>(childAt(pos));
  if (!target || !IsFormatterZoneId(target->controlId())) return 0;
  if (path) *path = urls.front().toLocalFile().toStdString();
  return target->controlId();
}

// Entering uses the same test as moving, so the copy cursor shows as soon as a zone is under the
// pointer.
void CDlgFormatter::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void CDlgFormatter::dragMoveEvent(QDragMoveEvent* event) {
  if (DropZoneAt(event->mimeData(), event->position().toPoint(), nullptr) != 0) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return;
  }
  event->setDropAction(Qt::IgnoreAction);
  event->ignore();
}

void CDlgFormatter::dropEvent(QDropEvent* event) {
  std::string path;
  const int zoneId = DropZoneAt(event->mimeData(), event->position().toPoint(), &path);
  if (zoneId == 0) {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // The result is not used here; load failures reach the user through the part's message sink.
  OnFileDropped(zoneId, path);
}

void CDlgFormatter::Tell(const std::string& text) {
  // A messages callback in the options replaces the message box, so messages can be collected
  // without any UI.
  if (options_.messages) {
    options_.messages(text);
    return;
  }
  ShowMessageBox(this, text);
}

std::filesystem::path CDlgFormatter::WorkFolder() const {
  if (!options_.workFolder.empty()) return options_.workFolder;
  std::error_code ec;
  // With an error_code, a failure gives an empty path rather than an exception.
  return std::filesystem::current_path(ec);
}

void CDlgFormatter::OnBrowse() {
  std::string path;
  const bool chosen = options_.chooseOutputFile ? options_.chooseOutputFile(&path)
                                                : AskForFile(this, QFileDialog::AcceptSave, nullptr, &path);
  if (chosen) outputEdit()->setText(QString::fromStdString(path));
}

void CDlgFormatter::OnReloadAll() {
  ShowWaitCursor(true);
  for (const FormatterPartRow& row : FormatterLayoutRows(layout())) {
    DataBlock* part = PartOf(row.zone);
    // A null path reloads the remembered file. Parts that are not valid are skipped, and the load
    // result is not checked here.
    if (part->IsValid()) part->Load(nullptr, row.destination);
  }
  ShowWaitCursor(false);
  UpdateControls();
}

bool CDlgFormatter::ReloadEmptyParts() {
  // A part remembered from the settings has no image yet; building without
  // it would leave it out of the output, and a package of nothing but its
  // end mark "programs" a device with nothing.
  std::string failed;
  ShowWaitCursor(true);
  for (const FormatterPartRow& row : FormatterLayoutRows(layout())) {
    DataBlock* part = PartOf(row.zone);
    // Only parts that are valid but have no image are reloaded. The loop stops at the first
    // failure and reports that part's full path.
    if (!part->IsValid() || !part->GetImage().empty()) continue;
    if (!part->Load(nullptr, row.destination)) {
      failed = FullPath(*part);
      break;
    }
  }
  ShowWaitCursor(false);
  UpdateControls();
  if (failed.empty()) return true;
  Tell("Cannot reload the file '" + failed + "'.");
  return false;
}

void CDlgFormatter::OnBuildFile() {
  // Build does nothing if any part of the layout is not valid, even when the button was reached
  // some other way.
  if (!AllPartsValid()) return;
  if (!ReloadEmptyParts()) return;
  const std::vector<const DataBlock*> parts = LayoutParts();
  const MessageSink sink = [this](const std::string& text) { Tell(text); };
  // The production file goes to the work folder after asking for a boot file, which defaults to
  // the mot suffix, and the dialog stays open.
  if (productionCheck()->isChecked()) {
    auto choose = [this](std::string* path) {
      return options_.chooseBootFile ? options_.chooseBootFile(path)
                                     : AskForFile(this, QFileDialog::AcceptOpen, "mot", path);
    };
    WriteProductionFile(parts, WorkFolder(), sink, choose);
    return;
  }
  // The texts of edits 1022 and 1023 are passed on as binMpu and binDsp.
  const std::string binMpu = static_cast<QLineEdit*>(controls_.at(1022))->text().toStdString();
  const std::string binDsp = static_cast<QLineEdit*>(controls_.at(1023))->text().toStdString();
  // The dialog closes only when the package file was written.
  if (WritePackageFile(layout(), parts, outputEdit()->text().toStdString(), binMpu, binDsp, sink)) {
    // Closes once the command has returned, as a posted close request does.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
  }
}

void CDlgFormatter::OnBuildMot() {
  // Writes the layout's parts as a mot file into the work folder after reloading remembered parts,
  // with no check that every part is valid.
  if (!ReloadEmptyParts()) return;
  WritePartsMotFile(LayoutParts(), WorkFolder(), [this](const std::string& text) { Tell(text); });
}
