#pragma once

#include <QMainWindow>

namespace velmara {

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace velmara
