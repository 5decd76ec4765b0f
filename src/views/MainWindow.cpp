#include "MainWindow.h"

#include <QLabel>

namespace velmara {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Velmara"));
    setMinimumSize(900, 600);
    auto *label = new QLabel(tr("저장소 대시보드를 준비하고 있습니다"), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
}

} // namespace velmara
