/*
 * Sums up a form's notices in one line of a label and builds the dialogs that show longer text.
 * SetNotices stores the form name and the list, and Show works the line out again from those two
 * fields, so a resize can cut it anew without the caller. A click is only signalled; opening a
 * window is left to the receiver.
 */
#include "app/notice_strip.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quarlin::app {

NoticeStrip::NoticeStrip(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("labNotices"));
  // Left to guess the format, QLabel could take a notice that holds tags for rich text.
  setTextFormat(Qt::PlainText);
}

void NoticeStrip::SetNotices(const QString& form, const QStringList& notices) {
  form_ = form;
  notices_ = notices;
  setCursor(notices.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
  setToolTip(notices.join(QLatin1Char('\n')));
  Show();
}

QString NoticeStrip::Summary(const QString& form, const QStringList& notices, const QFontMetrics& metrics, int width) {
  if (notices.isEmpty()) return {};
  const QString head = notices.size() == 1 ? QStringLiteral("1 notice about %1: ").arg(form)
                                           : QStringLiteral("%1 notices about %2: ").arg(notices.size()).arg(form);
  // `form` was filled in last above, so a percent sign with a digit in a file name stays as it is.
  const QString& first = notices.front();
  if (notices.size() == 1 && metrics.horizontalAdvance(head + first) <= width) return head + first;
  const QString tail =
      notices.size() == 1 ? QStringLiteral(" (click to read it whole)") : QStringLiteral(" (click to see all)");
  // With a width of 400, a head of 150 and a tail of 90, the first notice gets 160 pixels. Where
  // head and tail alone are too wide, the room counts as 0 and the line can still exceed the
  // width.
  const int room = width - metrics.horizontalAdvance(head) - metrics.horizontalAdvance(tail);
  return head + metrics.elidedText(first, Qt::ElideRight, std::max(room, 0)) + tail;
}

void NoticeStrip::Show() { setText(Summary(form_, notices_, fontMetrics(), contentsRect().width())); }

void NoticeStrip::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // A press that is dragged off the strip before the release does not count as a click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !notices_.isEmpty())
    emit clicked();
}

void NoticeStrip::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Show();
}

std::unique_ptr<QDialog> MakeTextDialog(const QString& name, const QString& title, const QString& heading,
                                        const QString& text, QSize size, QWidget* owner) {
  // The dialog has a Qt parent as well as the returned pointer, so it must be released before
  // `owner` is destroyed, or it would be deleted twice.
  auto dialog = std::make_unique<QDialog>(owner);
  dialog->setObjectName(name);
  dialog->setWindowTitle(title);
  auto* layout = new QVBoxLayout(dialog.get());
  auto* label = new QLabel(heading);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  layout->addWidget(label);
  auto* list = new QPlainTextEdit;
  list->setObjectName(QStringLiteral("textList"));
  list->setReadOnly(true);
  list->setPlainText(text);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
  layout->addWidget(buttons);
  dialog->resize(size);
  return dialog;
}

std::unique_ptr<QDialog> MakeNoticesDialog(const QString& form, const QStringList& notices, QWidget* owner) {
  QStringList items;
  for (const QString& notice : notices) items << QStringLiteral("\u2022 ") + notice;
  return MakeTextDialog(QStringLiteral("NoticesDialog"), QStringLiteral("Notices"),
                        QStringLiteral("The code generated from %1 does not hold the whole form:").arg(form),
                        items.join(QLatin1Char('\n')), QSize(560, 260), owner);
}

}  // namespace quarlin::app
