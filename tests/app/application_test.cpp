// What the application sets up for all its windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>

namespace {

// The window icon is there at every size the desktop draws it at, each drawn as itself rather
// than scaled from another.
TEST(Application, TheWindowIconHasEverySizeADesktopAsksFor) {
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> sizes = icon.availableSizes();
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    EXPECT_TRUE(sizes.contains(QSize(size, size))) << size << " px";
    EXPECT_EQ(icon.pixmap(QSize(size, size)).size(), QSize(size, size)) << size << " px";
  }
}

}  // namespace
