#include "Preferences.h"
#include "App.h"

#include "mainwindow/MainWindow.h"
#include "model/Globals.h"
#include "platform/ChangeEvents.h"
#include "platform/ConfirmedEntry.h"
#include "platform/ExceptionBarrier.h"
#include "platform/MenuCommands.h"
#include "platform/MenuItem.h"
#include "platform/NumberFit.h"
#include "platform/NumberText.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {

QPointer<Preferences>& openWindow()
{
    static QPointer<Preferences> window;
    return window;
}

QFont textFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return font;
}

// The plain number text with the user's decimal separator.
QString localText(double value)
{
    QString text = NumberText::Str(value);
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

// Sets a radio button without raising its action. Sibling radio buttons exclude
// each other, which would refuse to clear a checked one.
void setQuietly(QRadioButton* button, bool checked)
{
    const QSignalBlocker block(button);
    button->setAutoExclusive(false);
    button->setChecked(checked);
    button->setAutoExclusive(true);
}

} // namespace

Preferences* Preferences::Instance()
{
    QPointer<Preferences>& window = openWindow();
    if (!window)
        window = WindowBase::Create<Preferences>();
    return window;
}

Preferences::Preferences()
{
    Layout();
}

void Preferences::Layout()
{
    setObjectName(QStringLiteral("Preferences"));
    setWindowTitle(QStringLiteral("Preferences"));
    SetFixedContent(388, 218, true, false);
}

void Preferences::CreateControls()
{
    _CreateControls0();
    AddMenuHandlers();
}

// Close Window does what the close box does.
void Preferences::AddMenuHandlers()
{
    MenuCommands::Bind(this, QStringLiteral("FileCloseWindow"), [this] { return _FileCloseWindow_Action(); });
}

bool Preferences::_FileCloseWindow_Action()
{
    close();
    return false;
}

// The window has no OK or Cancel: Escape closes it as Close Window does, taking
// the density typed.
void Preferences::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        ExceptionBarrier::Run([this] { _FileCloseWindow_Action(); });
        return;
    }
    WindowBase::keyPressEvent(event);
}

void Preferences::_CreateControls0()
{
    QWidget* c = Content();
    const QFont font = textFont();

    EditF_rho = new QLineEdit(c);
    EditF_rho->setObjectName(QStringLiteral("EditF_rho"));
    EditF_rho->setGeometry(56, 23, 48, 22);
    EditF_rho->setFont(font);
    EditF_rho->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // "1", a decimal separator, up to four digits: the only texts a user can type.
    // The separator is the user's, or "." or ",": a comma typed where the point is
    // "." is the decimal point. A stored value of another shape still shows unchanged.
    const QString sep = QRegularExpression::escape(QLocale().decimalPoint());
    EditF_rho->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("1((%1|\\.|,)[0-9]{0,4})?").arg(sep)), EditF_rho));
    // A stored density with more digits than the field holds is shortened, not cut.
    NumberFit::Install(EditF_rho);
    EditF_rho->installEventFilter(this);
    OnControlOpen([this] { EditF_rho_Open(); });

    StaticText1 = new QLabel(QStringLiteral("rho="), c);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(20, 23, 34, 20);
    StaticText1->setFont(font);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    GroupBox1 = new QGroupBox(QStringLiteral("CSV column delimiter"), c);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(20, 80, 164, 118);
    GroupBox1->setFont(font);

    struct RadioRow {
        int left, top, width;
        const char* caption;
    };
    const RadioRow delimRows[4] = {{33, 104, 28, ";"}, {33, 124, 140, "Space"}, {33, 143, 140, "Tab"}, {33, 164, 140, ","}};
    for (int i = 0; i < 4; ++i) {
        const RadioRow& r = delimRows[i];
        auto* button = new QRadioButton(QString::fromLatin1(r.caption), GroupBox1);
        button->setObjectName(QStringLiteral("RadioDelim_%1").arg(i));
        // Positions are the window's; the button lives in its group box.
        button->setGeometry(r.left - 20, r.top - 80, r.width, 20);
        button->setFont(font);
        RadioDelim[std::size_t(i)] = button;
        ChangeEvents::Bind(button, [this, i] { RadioDelim_Action(i); });
        OnControlOpen([this, i] { RadioDelim_Open(i); });
    }

    GroupBox2 = new QGroupBox(QStringLiteral("Decimal Delimiter"), c);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(204, 80, 164, 118);
    GroupBox2->setFont(font);

    const RadioRow decRows[2] = {{217, 104, 100, ","}, {217, 124, 100, "."}};
    for (int i = 0; i < 2; ++i) {
        const RadioRow& r = decRows[i];
        auto* button = new QRadioButton(QString::fromLatin1(r.caption), GroupBox2);
        button->setObjectName(QStringLiteral("RadioDec_%1").arg(i));
        button->setGeometry(r.left - 204, r.top - 80, r.width, 20);
        button->setFont(font);
        RadioDec[std::size_t(i)] = button;
        OnControlOpen([this, i] { RadioDec_Open(i); });
        ChangeEvents::Bind(button, [this, i] { RadioDec_Action(i); });
    }

    StaticText2 = new QLabel(QStringLiteral("kg/m^3"), c);
    StaticText2->setObjectName(QStringLiteral("StaticText2"));
    StaticText2->setGeometry(107, 22, 60, 20);
    StaticText2->setFont(font);
    StaticText2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void Preferences::EditF_rho_Open()
{
    const double rho = NumberText::Val(Globals::FromPrefs(QStringLiteral("rho")));
    ChangeEvents::SetText(EditF_rho, localText(rho));
}

// Only a confirmed density is stored: what the main windows compute with is what
// the field shows once it is left. An empty text shows the density in use again;
// so does an unfinished one (no number, "-", "1e") or a density that is not
// positive, after saying so: an air density of 0 would break every calculation.
void Preferences::EditF_rho_Confirm()
{
    const QString inUse = localText(NumberText::Val(Globals::FromPrefs(QStringLiteral("rho"))));
    // Leaving the field as it was shown stores nothing: a long density from the
    // file shows only its first digits.
    if (EditF_rho->text() == inUse)
        return;
    const ConfirmedEntry::Rule positive{[](const QString& text) {
                                            std::optional<double> rho = NumberText::Entry(text);
                                            return rho && *rho > 0 ? rho : std::nullopt;
                                        },
                                        QStringLiteral("The air density needs a number above 0.")};
    const std::optional<double> rho = ConfirmedEntry::Take(EditF_rho, inUse, positive);
    if (!rho)
        return;
    Globals::ToPrefs(QStringLiteral("rho"), NumberText::Str(*rho));
    ChangeEvents::SetText(EditF_rho, localText(*rho));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<MainWindow*>(w))
            main->DensityChanged();
}

// Return and the keypad's Enter are not taken from the field: only noticed. A menu
// or the field's context menu takes the focus only for a while: its Paste goes
// into the text being typed.
bool Preferences::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditF_rho && ConfirmedEntry::Confirms(event))
        ExceptionBarrier::Run([this] { EditF_rho_Confirm(); });
    return WindowBase::eventFilter(watched, event);
}

void Preferences::RadioDelim_Open(int index)
{
    const bool selected = Globals::PrefsCode(QStringLiteral("Delimiter"), int(RadioDelim.size())) == index;
    if (selected)
        ChangeEvents::SetValue(RadioDelim[std::size_t(index)], true);
    else
        setQuietly(RadioDelim[std::size_t(index)], false);
}

void Preferences::RadioDelim_Action(int index)
{
    Globals::ToPrefs(QStringLiteral("Delimiter"), QString::number(index));
    // "," cannot be both the field delimiter and the decimal separator.
    if (index == 3)
        ChangeEvents::SetValue(RadioDec[1], true);
    Globals::SetDelimiter();
}

void Preferences::RadioDec_Open(int index)
{
    const bool selected = Globals::PrefsCode(QStringLiteral("DecDelimiter"), int(RadioDec.size())) == index;
    if (selected)
        ChangeEvents::SetValue(RadioDec[std::size_t(index)], true);
    else
        setQuietly(RadioDec[std::size_t(index)], false);
}

void Preferences::RadioDec_Action(int index)
{
    Globals::ToPrefs(QStringLiteral("DecDelimiter"), QString::number(index));
    if (index == 0 && RadioDelim[3]->isChecked())
        ChangeEvents::SetValue(RadioDelim[0], true);
}

void Preferences::Event_Open()
{
    App::InstallMenuBar(this);
    mItem = App::AddWindowItemFor(this);
}

void Preferences::Event_Close()
{
    // Also at a quit: the file keeps the density last shown. A main window that
    // is closed already computes nothing.
    EditF_rho_Confirm();
    // The next command builds a new window even before this one is deleted.
    if (openWindow() == this)
        openWindow() = nullptr;
    if (mItem)
        mItem->Close();
}
