#pragma once
// The progress dialog's bar: an owner-painted bar whose percentage is
// written across it, in the highlight text colour over the filled part and
// in the button text colour over the empty part, so the text changes colour
// where the bar ends.

#include <QWidget>
#include <cstdint>
#include <string>

// The percentage of `position` in the range: 0 for an empty range or a
// position below it, 100 at or past its upper end. Byte counts of several
// gigabytes do not overflow it.
uint32_t ProgressPercent(uint32_t lower, uint32_t upper, uint32_t position);
// Where the filled part ends in a bar `width` pixels wide: the position's
// share of the width, truncated, within 0 and width.
int32_t ProgressSplit(int32_t width, uint32_t lower, uint32_t upper, uint32_t position);
// "37%".
std::string ProgressText(uint32_t percent);

class CSaveToProgress : public QWidget {
 public:
  explicit CSaveToProgress(QWidget* parent = nullptr);

  void SetRange(uint32_t lower, uint32_t upper);
  // Repaints only when the percentage changes (or nothing was painted yet).
  void SetPos(uint32_t position);

  uint32_t Percent() const { return ProgressPercent(lower_, upper_, position_); }
  uint32_t Position() const { return position_; }
  uint32_t Upper() const { return upper_; }
  // Repaints requested by SetPos.
  uint32_t Repaints() const { return repaints_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  uint32_t lower_ = 0;
  uint32_t upper_ = 100;
  uint32_t position_ = 0;
  bool repaintPending_ = true;
  uint32_t repaints_ = 0;
};
