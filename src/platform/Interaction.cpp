/*
 * Implements two forms of Interaction: Qt's real boxes and dialogs, and a scripted one for tests
 * and the demo. MakeMessageBox builds a plain-text QMessageBox from a Box, and QtInteraction runs
 * it modally, window-modal only when asked. ScriptedInteraction records boxes, takes queued
 * answers and file names from the front, counts waits, and drives modal dialogs through a hook
 * that runs only when no wait is under way.
 */
#include "platform/Interaction.h"

#include "platform/Waiting.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

std::unique_ptr<QMessageBox> MakeMessageBox(const Interaction::Box& box) {
    using Icon = Interaction::Icon;
    auto message = std::make_unique<QMessageBox>();
    message->setWindowTitle(box.caption);
    message->setTextFormat(Qt::PlainText);
    message->setText(box.text);
    switch (box.icon) {
        case Icon::Error:
            message->setIcon(QMessageBox::Critical);
            break;
        case Icon::Information:
            message->setIcon(QMessageBox::Information);
            break;
        case Icon::Warning:
            message->setIcon(QMessageBox::Warning);
            break;
        case Icon::Question:
            message->setIcon(QMessageBox::Question);
            break;
    }
    QPushButton* ok = message->addButton(QMessageBox::Ok);
    QPushButton* cancel =
        box.buttons == Interaction::Buttons::OkCancel ? message->addButton(QMessageBox::Cancel) : nullptr;
    // Cancel becomes the default only when it was asked for and the box has it; an OK-only box
    // asking for Cancel still defaults to OK.
    message->setDefaultButton(box.defaultButton == Interaction::Button::Cancel && cancel ? cancel : ok);
    if (cancel) message->setEscapeButton(cancel);
    return message;
}

Interaction::Button QtInteraction::MessageBox(const Box& box) {
    const auto message = MakeMessageBox(box);
    if (leaveOtherWindowsFree_) message->setWindowModality(Qt::WindowModal);
    // A box is modal like every dialog here; keep the wait cursor off it.
    const bool waiting = QApplication::overrideCursor() != nullptr;
    if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
    message->exec();
    if (waiting) QApplication::restoreOverrideCursor();
    // Closing the box any way other than OK, Escape included, counts as Cancel.
    return message->clickedButton() == message->button(QMessageBox::Ok) ? Button::Ok : Button::Cancel;
}

int QtInteraction::RunModal(QDialog& dialog) {
    if (leaveOtherWindowsFree_) dialog.setWindowModality(Qt::WindowModal);
    return dialog.exec();
}

void QtInteraction::BeginWait() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtInteraction::EndWait() { QApplication::restoreOverrideCursor(); }

QString QtInteraction::ChooseFile(const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
}

Interaction::Button ScriptedInteraction::MessageBox(const Box& box) {
    boxes.push_back(box);
    if (onBox) onBox(box);
    if (answers.empty()) return Button::Ok;
    const Button answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

int ScriptedInteraction::RunModal(QDialog& dialog) {
    if (!onModal) return QDialog::Rejected;
    // The scripted person acts as a person would: never while the program
    // waits for a request or a device.
    QTimer::singleShot(0, &dialog, [this, &dialog] {
        WhenNotWaiting(&dialog, QStringLiteral("scripted person"), [this, &dialog] { onModal(dialog); });
    });
    return dialog.exec();
}

void ScriptedInteraction::BeginWait() {
    // waitDepth follows nesting, while waits counts every wait begun.
    ++waitDepth;
    ++waits;
}

void ScriptedInteraction::EndWait() { --waitDepth; }

QString ScriptedInteraction::ChooseFile(const QString&, const QString&) {
    if (files.empty()) return {};
    const QString file = files.front();
    files.erase(files.begin());
    return file;
}
