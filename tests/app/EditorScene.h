#pragma once
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "airfoileditor/ProfDialog.h"
#include "mainwindow/MainWindow.h"
#include "propeditor/PropDialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>

// A launch on a database of its own as the user meets it: the main window on the
// propeller "10x6", and the editors it opens. The file holds the airfoils
// "Clark Y" and "Eppler E387" (delta beta 1.5, polars at Re 100000 and 200000 of
// six points, ca 0 ... 0.5 in the first) and the propellers "10x6" and "11x7"
// (254 mm, two blades, relative chord 0.1 and blade angle 40 - 2 i at station i)
// on Clark Y. The first propeller and airfoil may be given other names.
namespace EditorScene {

struct Ids {
    int32_t clarkY = 0, eppler = 0, tenBySix = 0, elevenBySeven = 0;
};

struct Launch {
    QTemporaryDir dir;
    Ids ids;
    std::unique_ptr<App> app;
    QPointer<MainWindow> main;
    QPointer<PropDialog> props;
    QPointer<ProfDialog> foils;

    explicit Launch(const QString& propName = QStringLiteral("10x6"), const QString& foilName = QStringLiteral("Clark Y"));
    // Every window closes dropping what is unsaved.
    ~Launch();
    QString Path() const;
    // The editors as the main window opens them, settled on 10x6 and Clark Y.
    PropDialog* OpenProps();
    ProfDialog* OpenFoils();
};

// Types text into field as a user would, after selecting what it holds.
void TypeInto(QLineEdit* field, const QString& text);

} // namespace EditorScene
