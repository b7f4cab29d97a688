#pragma once
#include "ClassPolare.h"
#include "DbValue.h"
#include "RecordNews.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class ClassDB;

// One airfoil: name, blade-angle offset, two remarks, a picture and up to six
// polars, polar k measured at Reynolds number re[k] (ascending, each polar's points
// ascending in angle). Stored as one Profile row; the polars have rows of their own.
class ClassProfile {
public:
    static constexpr int MaxPolars = 6;
    static constexpr int PicWidth = 180;
    static constexpr int PicHeight = 40;

    explicit ClassProfile(ClassDB* db);
    ClassProfile(const ClassProfile&) = delete;
    ClassProfile& operator=(const ClassProfile&) = delete;

    // Loads the row keyed key and its polars; returns key, or 0 when the row is
    // missing (id 0, nothing else changes) or one of its polars has no points.
    int32_t DB2Profil(int32_t key);
    // Stores the row (update of id, or a new row) and leaves its key, 0 after a
    // failure, in id. The polars are stored by the caller (ClassPolare::Polare2DB).
    void Profil2DB();
    // Reads a polar file into the record, its polars in ascending order of Reynolds
    // number. False with a reason in error when the file cannot be read, holds more
    // polars or points than the record can take, or a Reynolds number that is not
    // above 0 (what was read up to there stays in the record).
    bool get_polaren(const QString& path, QString* error = nullptr);
    // The first polar whose Reynolds number the interpolation cannot take (not a
    // number above 0), or -1.
    int FirstUnusableRe() const;
    // Puts the polars in ascending order of Reynolds number, each with its points
    // and its number; returns the new slot of every old slot.
    std::array<int, MaxPolars> SortPolars();
    // Lift and drag at an angle of attack (degrees) and a Reynolds number, into ca and cw.
    void interpolation_ca(double alpha, double Re);
    void interpolation_cw(double alpha, double Re);
    // A new blank picture of 180 x 40 pixels replaces pic.
    void Makepic();
    // Sets the picture and drops what was stored, even a picture that could not be
    // read (a null picture then stores none).
    void SetPic(const QImage& picture);

    std::array<std::unique_ptr<ClassPolare>, MaxPolars> Polare;
    ClassDB* db;
    std::array<double, MaxPolars + 1> re{};
    QString Rem1;
    QString Rem2;
    int32_t id = 0;
    double delta_beta = 0;
    int32_t n_res = 0;
    QString name;
    double ca = 0;
    double cw = 0;
    QImage pic;

    // The "pic" text as stored, written back unchanged while pic is the picture
    // read from it; kept even when it could not be read as a picture.
    DbValue picStored;
    qint64 picStoredKey = 0; // pic.cacheKey() of the picture read from picStored
    // What another window did to the stored row since it was read here; a load
    // forgets it, and so does the editor once it has stored the airfoil.
    std::optional<RecordNews::Change> changedElsewhere;
};
