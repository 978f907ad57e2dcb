#pragma once
// Text lookup with parameters; the declarations live with the other GUI-free helpers.

#include "base/zbtText.h"
