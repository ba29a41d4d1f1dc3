// A user at Qt's own modal windows: acts on the next one as soon as it shows, while the code
// under test waits in its modal loop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <functional>

namespace quarlin::app::testing {

// Calls `act` with the next modal window once it is visible. Gives up after about five seconds,
// so that a window that never shows fails the test instead of hanging it.
inline void WhenModalShows(std::function<void(QWidget&)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act), tries = 0]() mutable {
    QWidget* modal = QApplication::activeModalWidget();
    if ((modal == nullptr || !modal->isVisible()) && ++tries < 500) return;
    timer->stop();
    timer->deleteLater();
    if (modal != nullptr) act(*modal);
  });
  timer->start();
}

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

// Clicks the button of the message box that carries `text` (without its "&").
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
