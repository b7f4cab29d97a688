#pragma once
#include <functional>
#include "ClassProfile.h"
#include "RecordNews.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class ClassDB;

// One propeller: name, diameter, blades, relative chord and blade angle at the
// stations r/R = 0.2 ... 1.0 (entries 2 ... 10 of every station array), blade-angle
// adjustment, last rpm and its airfoil, with the blade geometry derived from them.
// Stored as one Props row; after changing stored fields the caller runs calc_beta.
class ClassProp {
public:
    using Stations = std::array<double, 12>;
    static constexpr int FirstStation = 2;
    static constexpr int LastStation = 10;

    explicit ClassProp(ClassDB* db);
    ClassProp(const ClassProp&) = delete;
    ClassProp& operator=(const ClassProp&) = delete;

    // Reads a propeller geometry file into the record (calc_beta is not run). False
    // with a reason in error when the file cannot be read.
    bool read_propgeo(const QString& path, QString* error = nullptr);
    // Stores the row (update of id, or a new row) and leaves its key, 0 after a
    // failure, in id. A row that is no longer the one read here (storedPrint) is
    // not written: db's NotAsRead() tells what the file holds instead.
    void Prop2DB();
    // Loads the row keyed key (when there is one), then in every case reloads the
    // airfoil, sets Radius and runs calc_beta. Returns key, or 0 when not found.
    // Either forgets changedElsewhere (a store only when it succeeds).
    int32_t DB2Prop(int32_t key);
    // Takes the row keyed id as the file holds it now for the row read here:
    // another window of the program stored it, and asks its own question.
    void TakeStoredPrint();
    // Derives beta, tr, t, H and HD for stations 2 ... 10.
    void calc_beta();
    // Copies the geometry of source (not its name, key or airfoil object) and loads
    // source's airfoil into prof when it differs from the current one.
    void CopyProp(const ClassProp& source);
    // Runs show, which reads a stored propeller into this one to show it, and then
    // takes back every value this one held, name and key too: the values an
    // editor shows stay, as typed, beside the stored propeller shown.
    void KeepAcross(const std::function<void()>& show);

    QString name;
    int32_t profil_id = 0;
    double Dia = 0;
    int32_t Blattzahl = 0;
    Stations tr{};
    Stations beta_u{};
    Stations t{};
    Stations beta{};
    double Radius = 0;
    double tau = 0;
    Stations HD{};
    Stations H{};
    int32_t id = 0;
    ClassDB* db;
    ClassProfile prof;
    double tf = 1.0;
    Stations otr{};
    int32_t lastrpm = 0;
    // What another window did to the stored row since it was read or stored here.
    std::optional<RecordNews::Change> changedElsewhere;
    // The row as read or last stored here (RowPrint); empty for a record never read,
    // whose writes check nothing.
    QByteArray storedPrint;
};
