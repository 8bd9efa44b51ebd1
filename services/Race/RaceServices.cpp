#include "services/Race/RaceServices.h"

namespace ZellCore::Gameplay {

namespace {
RaceServices quiet;
RaceServices* installed = &quiet;
}  // namespace

RaceServices& RaceServices::Current() { return *installed; }

void RaceServices::Install(RaceServices* services) { installed = services ? services : &quiet; }

}  // namespace ZellCore::Gameplay
