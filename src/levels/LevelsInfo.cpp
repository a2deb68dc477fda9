/*
 * Lists the fields of a catalogue entry under the names by which a field table knows them.
 */
#include "levels/LevelsInfo.h"

#include "platform/scene/FieldCodec.h"

void platform::RecordFields<LevelsInfo>::describe(platform::FieldTable<LevelsInfo>& t) {
    t.field("Name", &LevelsInfo::Name)
        .field("No", &LevelsInfo::No)
        .field("Lock", &LevelsInfo::Lock)
        .field("ReachScoreToUnlock", &LevelsInfo::ReachScoreToUnlock);
}
