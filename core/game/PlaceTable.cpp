// ours
#include "PlaceTable.h"

namespace quendle {

namespace {

    // Generated at build time from core/data/places.tsv, each family's records
    // 0 to count - 1 in order.
#include "PlaceRows.inc"

} // namespace

// Finds trade places by scanning one generated table shared by the families, so a row matches only
// when family and record both agree. The display text is built on that lookup, and a pair with no
// row gives null or an empty string.
const Place* PlaceTable::find(GameFamily family, int record)
{
    for (const Place& place : kPlaces) {
        if (place.family == family && place.record == record)
            return &place;
    }
    return nullptr;
}

int PlaceTable::count(GameFamily family)
{
    int n = 0;
    for (const Place& place : kPlaces)
        n += place.family == family ? 1 : 0;
    return n;
}

std::string_view PlaceTable::kindName(PlaceKind kind)
{
    switch (kind) {
    case PlaceKind::Ordinary:
        return {};
    case PlaceKind::Loan:
        return "loan";
    case PlaceKind::NoSpeciesCheck:
        return "no species check";
    case PlaceKind::Unused:
        return "unused";
    }
    // Reached only by a value outside the enum.
    return {};
}

std::string PlaceTable::shown(GameFamily family, int record)
{
    const Place* place = find(family, record);
    if (!place)
        return {};
    // Tested before the name is used, so whatever name an unused record's row holds is not shown.
    if (place->kind == PlaceKind::Unused)
        return "unused record";
    if (place->kind == PlaceKind::Ordinary)
        return std::string(place->name);
    return std::string(place->name) + " (" + std::string(kindName(place->kind)) + ")";
}

} // namespace quendle
