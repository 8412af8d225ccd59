#pragma once
// Pennock's Formatter: the user drops the source file of each firmware part
// on its zone, sees what each part holds, and builds a firmware package (or
// a production S-record file) from them. Three layouts serve three hardware
// generations; the caller picks one before the dialog opens.

#include <QDialog>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/profile_store.h"
#include "programmer/firmware/package_file.h"

class QCheckBox;
class QLineEdit;
class QMimeData;
class QPushButton;

// A drop zone: its text painted black at the top left on the button face.
class CFileDropTarget : public QWidget {
 public:
  CFileDropTarget(int controlId, QWidget* parent);

  int controlId() const { return controlId_; }
  const QString& text() const { return text_; }
  void setText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int controlId_;
  QString text_;
};

struct FormatterOptions {
  // The programmer's settings profile, which keeps the parts' files.
  std::string profilePath;
  // Messages to the user; empty: a modal message box.
  MessageSink messages;
  // Ask for a file; false when the user cancels. Empty: the file dialogs.
  std::function<bool(std::string* path)> chooseOutputFile;
  std::function<bool(std::string* path)> chooseBootFile;
  // Where the production and MOT files go; empty: the current folder.
  std::filesystem::path workFolder;
};

class CDlgFormatter : public QDialog {
  Q_OBJECT
 public:
  explicit CDlgFormatter(FormatterOptions options, QWidget* parent = nullptr);
  ~CDlgFormatter() override;

  // Before the dialog shows: the boot-image layout wins over SH-2A, and
  // without either the SH-3 layout is used.
  void SetSh2aLayout(bool on) { sh2a_ = on; }
  void SetBootImageLayout(bool on) { bootImage_ = on; }
  FormatterLayout layout() const;

  // Loads path into the part of that zone in this layout; false when the
  // load fails. Other ids are ignored.
  bool OnFileDropped(int zoneId, const std::string& path);
  void UpdateControls();

  void OnBrowse();
  void OnReloadAll();
  void OnBuildFile();
  void OnBuildMot();

  // The control of that id, or null; a zone once the dialog shows is a
  // CFileDropTarget.
  QWidget* control(int id) const;
  CFileDropTarget* zone(int id) const;
  QLineEdit* outputEdit() const;
  QPushButton* buildButton() const;
  QPushButton* reloadButton() const;
  QCheckBox* productionCheck() const;
  const DataBlock& part(int zoneId) const;

  // Closing writes the parts and the output path to the settings.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void OnInitDialog();
  void CreateDropZone(int controlId, QWidget* zoneWindow);
  void ShowPart(int zoneId);
  void ReadSettings();
  void WriteSettings();
  // The zone under pos that takes the dragged data, or 0.
  int DropZoneAt(const QMimeData* data, const QPoint& pos, std::string* path) const;
  bool AllPartsValid() const;
  // Parts the settings named but whose files were not read since the
  // dialog opened are read before anything is built from them.
  bool ReloadEmptyParts();
  std::vector<const DataBlock*> LayoutParts() const;
  DataBlock* PartOf(int zoneId) const;
  void Tell(const std::string& text);
  std::filesystem::path WorkFolder() const;

  FormatterOptions options_;
  bool sh2a_ = false;
  bool bootImage_ = false;
  bool initialised_ = false;
  bool settingsWritten_ = false;
  std::map<int, QWidget*> controls_;
  // MPU, DSP, FPGA, netlist, project, boot and recovery image
  std::map<int, std::unique_ptr<DataBlock>> parts_;
  ProfileStore profile_;
};
