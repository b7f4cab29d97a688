#pragma once
#include "TestSupport.h"
#include "airfoileditor/PolarDiagram.h"
#include "airfoileditor/ProfDialog.h"
#include "app/FileTypes.h"
#include "app/ImageTypes.h"
#include "charts/ClassDiaCanvas.h"
#include "charts/MyCombo.h"
#include "platform/ChangeEvents.h"
#include "mainwindow/MainWindowTestSupport.h"
#include "model/ClassPolare.h"
#include "model/ClassProfile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

// An airfoil editor on a main window opened on a test database, and what it told
// the main window.
namespace AirfoilTest {

using MainWindowTest::Database;

struct Notice {
    QString what; // "changed" or "db"
    int32_t a = 0;
    int32_t b = 0;
    bool operator==(const Notice&) const = default;
};

inline void PrintTo(const Notice& n, std::ostream* out)
{
    *out << n.what.toStdString() << '(' << n.a << ',' << n.b << ')';
}

// The editor as the main window makes it, recording its calls into the main window
// and with a Shift key the test holds.
class Editor : public ProfDialog {
public:
    explicit Editor(MainWindow* main) : ProfDialog(main) {}
    std::vector<Notice> notices;
    bool shift = false;
    // When set, the Shift key as it is at each look (it may change while a question is open).
    std::function<bool()> shiftNow;
    // Runs after each call into the main window, as a main window's answer would.
    std::function<void(const Notice&)> onNotice;

protected:
    void SendProfileChanged(int32_t id) override
    {
        notices.push_back({QStringLiteral("changed"), id, 0});
        ProfDialog::SendProfileChanged(id);
        if (onNotice)
            onNotice(notices.back());
    }
    void SendProfileDBChanged(int32_t a, int32_t b) override
    {
        notices.push_back({QStringLiteral("db"), a, b});
        ProfDialog::SendProfileDBChanged(a, b);
        if (onNotice)
            onNotice(notices.back());
    }
    bool ShiftKeyDown() const override { return shiftNow ? shiftNow() : shift; }
};

// An airfoil of n polars, polar k at Re 100000 * (k + 1) with points alpha = -4 + 2j,
// ca = 0.1 * (k + 1) + 0.1 * j, cw = 0.01 + 0.001 * j + 0.001 * k.
inline int32_t AddAirfoil(ClassDB* db, const QString& name, int polars = 2, int points = 6, double deltaBeta = 1.5)
{
    ClassProfile prof(db);
    prof.name = name;
    prof.delta_beta = deltaBeta;
    prof.Rem1 = name + QStringLiteral(" remark");
    prof.Rem2 = name + QStringLiteral(" hidden");
    prof.n_res = polars;
    for (int k = 0; k < polars; ++k)
        prof.re[std::size_t(k)] = 100000.0 * (k + 1);
    QImage pic(ClassProfile::PicWidth, ClassProfile::PicHeight, QImage::Format_RGB32);
    pic.fill(QColor(0x33, 0x66, 0x99));
    prof.SetPic(pic);
    prof.Profil2DB();
    for (int k = 0; k < polars; ++k) {
        ClassPolare polar(db);
        for (int j = 0; j < points; ++j) {
            const auto i = std::size_t(polar.n_points++);
            polar.alpha[i] = -4 + 2 * j;
            // Divided, so each value is the double its short text reads as.
            polar.ca[i] = (k + 1 + j) / 10.0;
            polar.cw[i] = (10 + j + k) / 1000.0;
        }
        polar.Polare2DB(prof.id, prof.re[std::size_t(k)]);
    }
    return prof.id;
}

inline int CountRows(ClassDB* db, const QString& sql, const std::vector<DbValue>& params = {})
{
    auto rows = db->Select(sql, params);
    return rows ? rows->RowCount() : -1;
}

// A shown main window on data, with no propeller selected.
inline MainWindow* ShownMain(const Database& data, int32_t propId = 0)
{
    MainWindowTest::SetUpGlobals();
    FileTypes::_Initialize();
    ImageTypes::_Initialize();
    MainWindow* w = MainWindowTest::OpenWindow(data, propId);
    w->show();
    return w;
}

// Runs the editor's one-shot timer if it is due, as the event loop would.
inline bool Settle(ProfDialog* e)
{
    return QTest::qWaitFor([e] { return !e->Timer1->isActive(); }, 2000);
}

// What MainWindow::ItemEditWindow does for "Profile": one editor per main window.
inline Editor* EditAirfoil(MainWindow* w, int32_t id)
{
    auto* e = dynamic_cast<Editor*>(w->profdia.data());
    if (!Globals::WindowExists(w->profdia)) {
        e = WindowBase::Create<Editor>(w);
        e->show();
        w->profdia = e;
    }
    e->SelectMsg(id);
    Settle(e);
    return e;
}

inline QStringList ComboRows(const QComboBox* combo)
{
    QStringList rows;
    for (int i = 0; i < combo->count(); ++i)
        rows << combo->itemText(i);
    return rows;
}

// The table's rows as "ca cw alpha".
inline QStringList TableRows(const QTableWidget* box)
{
    QStringList rows;
    for (int r = 0; r < box->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 3; ++c)
            cells << (box->item(r, c) ? box->item(r, c)->text() : QString());
        rows << cells.join(QLatin1Char(' '));
    }
    return rows;
}

// Replaces a field's text by typing.
inline void TypeField(ProfDialog* e, int index, const QString& text)
{
    QLineEdit* edit = e->Field(index);
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// Types a point into the three fields (and the Re field when given) and adds it.
inline void AddPoint(ProfDialog* e, const QString& ca, const QString& cw, const QString& alpha,
                     const QString& re = QString())
{
    if (!re.isNull())
        TypeField(e, 2, re);
    TypeField(e, 3, ca);
    TypeField(e, 4, cw);
    TypeField(e, 5, alpha);
    QTest::mouseClick(e->PushAdd, Qt::LeftButton);
}

inline void TypeName(ProfDialog* e, const QString& name)
{
    e->Combo->lineEdit()->selectAll();
    QTest::keyClicks(e->Combo->lineEdit(), name);
}

} // namespace AirfoilTest
