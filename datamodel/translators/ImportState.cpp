// ImportState: the abstract base of the import states.
#include "ImportState.h"

ImportState::~ImportState() = default;
