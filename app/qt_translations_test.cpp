// Qt's own dialogs and buttons speak Japanese once the catalogues are installed.
#include "app/qt_translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace lumeko {
namespace {

// Other tests read Qt's texts as they are: the catalogues go again after this one.
struct TranslatorsRemoved {
    ~TranslatorsRemoved() {
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
};

TEST(QtTranslationsTest, StandardButtonsAndQtDialogsInJapanese) {
    TranslatorsRemoved cleanup;
    ASSERT_TRUE(InstallQtTranslations(*qApp));

    QMessageBox box(QMessageBox::Warning, "Lumeko", "x", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8("キャンセル"));
    QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Help);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().remove('&'), QString::fromUtf8("はい(Y)").remove('&'))
        << buttons.button(QDialogButtonBox::Yes)->text().toStdString();
    EXPECT_EQ(buttons.button(QDialogButtonBox::Help)->text(), QString::fromUtf8("ヘルプ"));

    // Texts of the print and file dialogs come from the same catalogue.
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QString::fromUtf8("印刷"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Look in:"));
}

}  // namespace
}  // namespace lumeko
