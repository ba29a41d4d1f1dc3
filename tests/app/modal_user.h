// A user at Qt's own modal windows: while the code under test waits in a modal loop, acts on
// the window as soon as it shows.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <functional>

namespace quarlin::app::testing {

// While it lives, hands each modal window that shows to `act`, once.
class ModalUser {
 public:
  explicit ModalUser(std::function<void(QWidget&)> act) : act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !modal->isVisible() || modal == last_) return;
      last_ = modal;
      ++seen_;
      act_(*modal);
    });
    timer_.start(5);
  }
  // How many modal windows it has acted on.
  int Seen() const { return seen_; }

 private:
  std::function<void(QWidget&)> act_;
  QTimer timer_;
  QPointer<QWidget> last_;
  int seen_ = 0;
};

// The ways out of a message box that choose no button.
enum class WayOut { Escape, CloseButton };

inline const char* Name(WayOut way) { return way == WayOut::Escape ? "Esc" : "the title bar's close button"; }

inline void Leave(QWidget& window, WayOut way) {
  if (way == WayOut::Escape) {
    QTest::keyClick(&window, Qt::Key_Escape);
  } else {
    // What the window system does when its close button is clicked.
    window.windowHandle()->close();
  }
}

// Clicks the button that carries `text` (without its "&"); a window without one is closed.
inline void ClickButton(QWidget& window, const QString& text) {
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
    if (button->isVisible() && button->text().remove(QLatin1Char('&')) == text) {
      button->click();
      return;
    }
  ADD_FAILURE() << "no button " << text.toStdString();
  window.close();
}

}  // namespace quarlin::app::testing
