#include "ClassProfile.h"

#include "ClassDB.h"
#include "Globals.h"
#include "TextLineReader.h"
#include "platform/NumberText.h"
#include "platform/VectorState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

constexpr int kBase64LineLength = 76;

// Base64 with a line break after every 76 characters.
QByteArray encodePicture(const QImage& picture)
{
    const QByteArray base64 = Globals::Pic2String(picture).toBase64();
    QByteArray text;
    text.reserve(base64.size() + base64.size() / kBase64LineLength * 2);
    for (qsizetype i = 0; i < base64.size(); i += kBase64LineLength) {
        if (i > 0)
            text += "\r\n";
        text += base64.mid(i, kBase64LineLength);
    }
    return text;
}

QImage decodePicture(const DbValue& stored)
{
    const QByteArray text = stored.type() == DbValue::Type::Text || stored.type() == DbValue::Type::Blob
        ? stored.Bytes()
        : stored.StringValue().toUtf8();
    if (text.isEmpty())
        return QImage();
    // Line breaks and other characters outside the alphabet are skipped.
    return Globals::String2Pic(QByteArray::fromBase64(text));
}

} // namespace

ClassProfile::ClassProfile(ClassDB* db)
    : db(db)
    , picStored(QString())
{
}

int32_t ClassProfile::DB2Profil(int32_t key)
{
    DatabaseRecord record;
    changedElsewhere.reset();
    id = db != nullptr ? db->GetRecord(QStringLiteral("Profile"), record, key) : 0;
    storedPrint.clear();
    if (id < 1)
        return id;
    rowPrint_ = RowPrint::Of(QStringLiteral("Profile"), record);
    id = record.IntegerColumn(QStringLiteral("myid"));
    name = Globals::CleanName(record.Column(QStringLiteral("Name")));
    delta_beta = record.DoubleColumn(QStringLiteral("delta_beta"));
    // The count comes from the file and indexes the polar slots.
    n_res = std::clamp(record.IntegerColumn(QStringLiteral("polarcnt")), 0, MaxPolars);
    for (int k = 0; k < MaxPolars; ++k)
        re[std::size_t(k)] = record.DoubleColumn(QStringLiteral("re%1").arg(k));
    Rem1 = record.Column(QStringLiteral("Rem1"));
    Rem2 = record.Column(QStringLiteral("Rem2"));
    picStored = record.Value(QStringLiteral("pic"));
    pic = decodePicture(picStored);
    picStoredKey = pic.cacheKey();

    // Every slot in use is read, also after a polar without points, so that no slot
    // keeps the polar of the airfoil loaded before and passes it off as this one's.
    bool complete = true;
    for (int k = 0; k < n_res; ++k) {
        auto& polar = Polare[std::size_t(k)];
        if (!polar)
            polar = std::make_unique<ClassPolare>(db);
        if (polar->DB2Polare(id, re[std::size_t(k)]) == 0)
            complete = false;
    }
    StoredWithPolars();
    return complete ? id : 0;
}

// The row and the polars of the numbers it holds, each polar's rows as a read by
// its number finds them.
void ClassProfile::StoredWithPolars()
{
    RowPrint print;
    print.AddPrint(rowPrint_);
    const int polars = std::clamp(n_res, 0, MaxPolars);
    for (int k = 0; k < polars; ++k) {
        const ClassPolare* polar = Polare[std::size_t(k)].get();
        if (polar == nullptr || polar->storedPrint.isEmpty()) {
            storedPrint.clear();
            return;
        }
        print.AddPrint(polar->storedPrint);
    }
    storedPrint = print.Result();
}

std::optional<QByteArray> ClassProfile::printNow(DatabaseRecord* row)
{
    if (db->GetRecord(QStringLiteral("Profile"), *row, id) == 0)
        return db->Error() ? std::nullopt : std::optional<QByteArray>(QByteArray());
    RowPrint print;
    print.AddPrint(RowPrint::Of(QStringLiteral("Profile"), *row));
    const int polars = std::clamp(row->IntegerColumn(QStringLiteral("polarcnt")), 0, MaxPolars);
    for (int k = 0; k < polars; ++k) {
        auto rows = db->ReadByKey(QStringLiteral("Polare"), {QStringLiteral("profil_id"), QStringLiteral("Re")},
                                  {DbValue(id), DbValue(row->DoubleColumn(QStringLiteral("re%1").arg(k)))});
        if (!rows)
            return std::nullopt;
        print.AddPrint(RowPrint::Of(QStringLiteral("Polare"), *rows));
    }
    return print.Result();
}

std::optional<RowPrint::Found> ClassProfile::StoredInstead()
{
    if (db == nullptr || id < 1 || storedPrint.isEmpty())
        return std::nullopt;
    DatabaseRecord row;
    const std::optional<QByteArray> now = printNow(&row);
    if (!now || *now == storedPrint)
        return std::nullopt;
    if (now->isEmpty())
        return RowPrint::Found{true};
    return RowPrint::Found{false, row.Column(QStringLiteral("Name"))};
}

void ClassProfile::TakeStoredPrint()
{
    DatabaseRecord row;
    if (db == nullptr || id < 1)
        return;
    if (const std::optional<QByteArray> now = printNow(&row); now && !now->isEmpty())
        storedPrint = *now;
}

void ClassProfile::Profil2DB()
{
    if (db == nullptr) {
        id = 0;
        return;
    }
    DatabaseRecord record;
    record.SetColumn(QStringLiteral("Name"), name);
    record.SetDoubleColumn(QStringLiteral("delta_beta"), delta_beta);
    record.SetIntegerColumn(QStringLiteral("polarcnt"), n_res);
    // Slots past the polars in use may hold numbers of an airfoil shown before.
    for (int k = 0; k < MaxPolars; ++k)
        record.SetDoubleColumn(QStringLiteral("re%1").arg(k), k < n_res ? re[std::size_t(k)] : 0.0);
    record.SetColumn(QStringLiteral("Rem1"), Rem1);
    record.SetColumn(QStringLiteral("Rem2"), Rem2);
    // A picture not replaced since it was read goes back exactly as it was stored,
    // also one this program could not read.
    const DbValue picValue = pic.cacheKey() == picStoredKey ? picStored : DbValue::Text(encodePicture(pic));
    record.SetValue(QStringLiteral("pic"), picValue);
    QByteArray written; // empty: the caller's unit has looked at the rows already
    id = db->SetRecord(QStringLiteral("Profile"), record, id, &written);
    if (id > 0) {
        picStored = picValue;
        picStoredKey = pic.cacheKey();
        rowPrint_ = written;
    }
}

void ClassProfile::SetPic(const QImage& picture)
{
    pic = picture;
    picStoredKey = -1; // matches no picture, so the next store writes this one
}

void ClassProfile::Makepic()
{
    pic = QImage(PicWidth, PicHeight, QImage::Format_RGB32);
    pic.fill(Qt::white);
}

bool ClassProfile::get_polaren(const QString& path, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    TextLineReader file;
    if (!file.Open(path))
        return fail(file.OpenFailure(QStringLiteral("Cannot open the polar file: ")));

    name = Globals::CleanName(file.ReadLine());
    delta_beta = NumberText::Val(file.ReadLine());
    // Counts index fixed arrays: a negative count reads nothing, and more polars or
    // points than the record holds end the read before any is written.
    const int32_t polars = std::max(0, NumberText::ToInt32(NumberText::Val(file.ReadLine())));
    n_res = std::min(polars, int32_t(MaxPolars));
    for (int32_t k = 0; k < polars; ++k) {
        if (k >= MaxPolars)
            return fail(QStringLiteral("The polar file holds more than %1 polars.").arg(MaxPolars));
        auto& polar = Polare[std::size_t(k)];
        polar = std::make_unique<ClassPolare>(db);
        re[std::size_t(k)] = NumberText::Val(file.ReadLine());
        const int32_t points = std::max(0, NumberText::ToInt32(NumberText::Val(file.ReadLine())));
        polar->n_points = std::min(points, int32_t(ClassPolare::MaxPoints));
        for (int32_t j = 0; j < points; ++j) {
            if (j >= ClassPolare::MaxPoints) {
                // Only the polars read so far are in the record; the later slots
                // may be empty.
                n_res = k + 1;
                return fail(QStringLiteral("Polar %1 of the polar file holds more than %2 points.")
                                .arg(k + 1)
                                .arg(ClassPolare::MaxPoints));
            }
            const QString line = file.ReadLine();
            const std::size_t p = std::size_t(j);
            polar->ca[p] = NumberText::Val(Globals::NthPart(line, 1));
            polar->cw[p] = NumberText::Val(Globals::NthPart(line, 2));
            polar->alpha[p] = NumberText::Val(Globals::NthPart(line, 3));
            polar->id[p] = 0;
        }
    }
    file.ReadLine();
    Rem1 = file.ReadLine();
    Rem2 = file.ReadLine();
    if (!file.Refusal().isEmpty())
        return fail(file.Refusal());
    // The interpolation needs positive Reynolds numbers in ascending order.
    if (const int k = FirstUnusableRe(); k >= 0)
        return fail(QStringLiteral("Polar %1 of the polar file has no Re number above 0.").arg(k + 1));
    SortPolars();
    return true;
}

int ClassProfile::FirstUnusableRe() const
{
    const int n = std::clamp(n_res, 0, MaxPolars);
    for (int k = 0; k < n; ++k) {
        const double r = re[std::size_t(k)];
        if (!(r > 0) || !std::isfinite(r))
            return k;
    }
    return -1;
}

std::array<int, ClassProfile::MaxPolars> ClassProfile::SortPolars()
{
    const int n = std::clamp(n_res, 0, MaxPolars);
    std::array<int, MaxPolars> order{}; // old slot of each new slot
    std::iota(order.begin(), order.end(), 0);
    // A NaN sorts first rather than breaking the order.
    auto key = [this](int k) {
        const double r = re[std::size_t(k)];
        return std::isnan(r) ? -std::numeric_limits<double>::infinity() : r;
    };
    std::stable_sort(order.begin(), order.begin() + n, [&](int a, int b) { return key(a) < key(b); });
    std::array<int, MaxPolars> moved{};
    decltype(Polare) polars;
    auto numbers = re;
    for (int k = 0; k < MaxPolars; ++k) {
        const std::size_t from = std::size_t(order[std::size_t(k)]);
        polars[std::size_t(k)] = std::move(Polare[from]);
        numbers[std::size_t(k)] = re[from];
        moved[from] = k;
    }
    Polare = std::move(polars);
    re = numbers;
    return moved;
}

// --- interpolation ----------------------------------------------------------
//
// Called millions of times by the performance calculation: no allocation, and
// every step exactly as the formulas give it (57.3 degrees per radian, each
// intermediate a double).

namespace {

constexpr double kDegreesPerRadian = 57.3;

int pointsOf(const ClassPolare* polar)
{
    return polar == nullptr ? 0 : std::clamp(polar->n_points, 0, ClassPolare::MaxPoints);
}

// The value of one polar (m > 0 points) at alpha: linear between its points,
// continued by cosine (lift) or sine (drag) beyond them.
template <bool Lift>
double polarValue(const ClassPolare& polar, int m, double alpha)
{
    const double* v = Lift ? polar.ca.data() : polar.cw.data();
    const double* a = polar.alpha.data();
    if (alpha < a[m - 1]) {
        if (a[0] < alpha) {
            int j = 1;
            while (a[j] < alpha && j < m - 1)
                ++j;
            return v[j - 1] + (v[j] - v[j - 1]) / (a[j] - a[j - 1]) * (alpha - a[j - 1]);
        }
        if (Lift)
            return v[0] * std::cos((alpha - a[0]) / kDegreesPerRadian);
        return v[0] + std::fabs(std::sin((alpha - a[0]) / kDegreesPerRadian));
    }
    if (Lift)
        return v[m - 1] * std::cos((alpha - a[m - 1]) / kDegreesPerRadian);
    return v[m - 1] + std::sin((alpha - a[m - 1]) / kDegreesPerRadian);
}

template <bool Lift>
double interpolate(const ClassProfile& prof, double alpha, double Re)
{
    const int n = std::clamp(prof.n_res, 0, ClassProfile::MaxPolars);
    if (n == 0)
        return 0;
    const double* re = prof.re.data();

    // The two polars around Re, and the Reynolds number put into the power law
    // (held within the polars' range for lift).
    int lo = 0;
    int hi = 0;
    double Rx = Re;
    if (n >= 2) {
        if (!(re[0] < Re)) {
            lo = 0;
            hi = 1;
            if (Lift)
                Rx = re[0];
        } else if (Re < re[n - 1]) {
            hi = 0;
            while (re[hi] < Re && hi < n - 1)
                ++hi;
            lo = std::max(hi - 1, 0);
        } else {
            lo = n - 2;
            hi = n - 1;
            if (Lift)
                Rx = re[n - 1];
        }
    }

    const ClassPolare* polarLo = prof.Polare[std::size_t(lo)].get();
    const ClassPolare* polarHi = prof.Polare[std::size_t(hi)].get();
    const int mLo = pointsOf(polarLo);
    const int mHi = pointsOf(polarHi);
    // A single polar, an empty polar or equal Reynolds numbers leave nothing to
    // interpolate between: the one usable polar's value stands.
    if (mLo == 0 && mHi == 0)
        return 0;
    if (mLo == 0)
        return polarValue<Lift>(*polarHi, mHi, alpha);
    const double vlo = polarValue<Lift>(*polarLo, mLo, alpha);
    if (mHi == 0 || lo == hi)
        return vlo;
    const double vhi = polarValue<Lift>(*polarHi, mHi, alpha);

    const double lnRlo = std::log(re[lo]);
    const double lnRdiff = std::log(re[hi]) - lnRlo;
    if (lnRdiff == 0)
        return vlo;
    if (Lift) {
        const double lnVlo = std::log(vlo + 2);
        const double k = (std::log(vhi + 2) - lnVlo) / lnRdiff;
        const double c = lnVlo - k * lnRlo;
        return std::exp(k * std::log(Rx)) * std::exp(c) - 2;
    }
    const double lnVlo = std::log(vlo);
    const double k = (std::log(vhi) - lnVlo) / lnRdiff;
    const double c = lnVlo - k * lnRlo;
    return std::exp(k * std::log(Rx)) * std::exp(c);
}

} // namespace

void ClassProfile::interpolation_ca(double alpha, double Re)
{
    VectorState::ClearUpperHalves();
    ca = interpolate<true>(*this, alpha, Re);
}

void ClassProfile::interpolation_cw(double alpha, double Re)
{
    VectorState::ClearUpperHalves();
    cw = interpolate<false>(*this, alpha, Re);
}
