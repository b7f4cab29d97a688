#pragma once
#include <QByteArray>
#include <array>
#include <cstdint>

class ClassDB;

// One polar of an airfoil: up to 33 points of lift ca, drag cw and angle of attack
// alpha (degrees), each with its Polare row key in id (0 = never stored). The
// owning airfoil keeps the Reynolds number; (airfoil key, Re) addresses the rows.
class ClassPolare {
public:
    static constexpr int MaxPoints = 33;

    explicit ClassPolare(ClassDB* db);

    // Loads the polar's rows (up to MaxPoints) and returns how many were read; 0
    // when there are none or the query failed (then nothing changes but storedPrint,
    // which is left empty).
    int32_t DB2Polare(int32_t profilId, double re);
    // Stores the points held as the polar's rows, as one transaction: stored rows
    // are rewritten in order, surplus rows deleted, further points added with new
    // keys (which id then holds). False (engine's text shown) when it failed; the
    // polar is then as it was in the file and in id. Checks nothing: the caller's
    // unit looks at the airfoil's rows first (ClassProfile::StoredInstead).
    bool Polare2DB(int32_t profilId, double re);

    ClassDB* db;
    std::array<int32_t, MaxPoints> id{};
    int32_t n_points = 0;
    std::array<double, MaxPoints> ca{};
    std::array<double, MaxPoints> cw{};
    std::array<double, MaxPoints> alpha{};
    // The polar's rows as read or last stored (RowPrint), every one of them.
    QByteArray storedPrint;
};
