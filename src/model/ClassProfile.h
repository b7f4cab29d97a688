#pragma once
#include "ClassPolare.h"
#include "DbValue.h"
#include "RecordNews.h"
#include "RowPrint.h"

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
    // failure, in id. The polars are stored by the caller (ClassPolare::Polare2DB),
    // in the same unit, after StoredInstead, and then StoredWithPolars.
    void Profil2DB();
    // Inside the unit that writes or deletes the airfoil: what the file holds under
    // its key where that is no longer the row and polar rows read here, or last
    // stored from here (storedPrint); nullopt where it still is, where nothing was
    // read (a new airfoil) and where the look failed (db's Error()).
    std::optional<RowPrint::Found> StoredInstead();
    // The row and the polars in use were stored as the record holds them.
    void StoredWithPolars();
    // Takes the airfoil keyed id as the file holds it now for the one read here:
    // another window of the program stored it, and asks its own question.
    void TakeStoredPrint();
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
    // The row and its polars' rows as read or last stored here (RowPrint); empty
    // for an airfoil never read, or read in part.
    QByteArray storedPrint;

private:
    // The print of the airfoil keyed id as the file holds it now, and its row;
    // empty where no row holds the key, nullopt where the read failed.
    std::optional<QByteArray> printNow(DatabaseRecord* row);

    QByteArray rowPrint_; // the row's part of storedPrint
};
