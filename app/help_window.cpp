/*
 * Shows the built-in help page in a text browser that fills the window, scrolled to the anchor the
 * caller names.
 */
#include "app/help_window.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>


// The resource lives in a static library; the linker keeps it only when it is asked for.
static void InitHelpResource() { Q_INIT_RESOURCE(help); }

namespace quarlin::app {

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window), browser_(new QTextBrowser(this)) {
  // Registers the resource before ShowTopic loads the page from it.
  InitHelpResource();
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("Delphi Quarlin Help"));
  resize(640, 560);
  browser_->setObjectName(QStringLiteral("HelpText"));
  browser_->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
}

void HelpWindow::ShowTopic(const QString& helpFile, const QString& topic) {
  // Only the caption depends on helpFile: it takes the part after the last backslash, or the whole
  // name when there is none.
  setWindowTitle(QStringLiteral("Delphi Quarlin Help - ") + helpFile.section(QLatin1Char('\\'), -1));
  QUrl url(QStringLiteral("qrc:/help/quarlin.html"));
  url.setFragment(topic);
  browser_->setSource(url);
  browser_->scrollToAnchor(topic);
}

}  // namespace quarlin::app
