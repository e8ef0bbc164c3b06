// Tests of modal dialogs: the dialog's entry point runs its own event loop, so the test's steps
// run from inside it, on the dialog that is then the active modal window.
#pragma once

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace lumeko::test {

// Schedules `script` to run on the next modal dialog once its event loop runs. When the script
// leaves that dialog open (a failed expectation, say), the dialog is cancelled so that the test
// does not hang.
inline void OnNextDialog(std::function<void(QDialog*)> script) {
    QTimer::singleShot(0, [script = std::move(script)] {
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog is open";
            return;
        }
        script(dialog.data());
        if (dialog && dialog->isVisible()) {
            ADD_FAILURE() << "the script left " << dialog->objectName().toStdString() << " open";
            dialog->reject();
        }
    });
}

// A choice in a list as the user makes it: the entry becomes current and the list reports it.
inline void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

}  // namespace lumeko::test
