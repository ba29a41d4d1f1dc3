// The bottom strip's notices: what the code in the right pane lacks, as the generator told it
// ("the list on line 5 of the form text holds lists ...; it is left out"), summed up in one line
// that fits the strip, and the window that lists them all.
#pragma once

#include <QLabel>
#include <QSize>
#include <QStringList>
#include <memory>

class QDialog;

namespace quarlin::app {

class NoticeStrip : public QLabel {
  Q_OBJECT
 public:
  explicit NoticeStrip(QWidget* parent);

  // The notices of the code generated from the form file `form`; none empties the strip.
  void SetNotices(const QString& form, const QStringList& notices);
  const QString& Form() const { return form_; }
  const QStringList& Notices() const { return notices_; }

  // The line the strip shows for `notices` in `width` pixels of `metrics`: "2 notices about
  // FORM1.DFM: <the first> (click to see all)", the first notice cut short with "…" where the
  // whole line does not fit.
  static QString Summary(const QString& form, const QStringList& notices, const QFontMetrics& metrics, int width);

 signals:
  // A click on a strip that holds notices.
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Show();

  QString form_;
  QStringList notices_;
};

// A window of `size` that shows `text` under `heading`, to be read and closed, to be shown
// modally.
std::unique_ptr<QDialog> MakeTextDialog(const QString& name, const QString& title, const QString& heading,
                                        const QString& text, QSize size, QWidget* owner);

// The window that lists every notice about `form`'s code, to be shown modally.
std::unique_ptr<QDialog> MakeNoticesDialog(const QString& form, const QStringList& notices, QWidget* owner);

}  // namespace quarlin::app
