#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Message boxes that automation can answer. With the environment variable
// QUIVERLOCK_NONINTERACTIVE set, a box is not shown: its title and text go to
// standard error and the default answer is taken (tests, scripted runs).
// Tests in-process may also set the next answer.
namespace MessageBox {

QMessageBox::StandardButton critical(QWidget* parent, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Ok);
QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok);
QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No);

// The answer the next box gives without being shown (NoButton: show it).
void setNextAnswer(QMessageBox::StandardButton answer);
// Title and text of the last box asked for.
QString lastTitle();
QString lastText();

} // namespace MessageBox
