// The feature-reference tests' fixture: one small data model per test.
#pragma once

#include <gtest/gtest.h>

#include "FeatureRefModel.h"

namespace refs_fixture {

class RefTest : public ::testing::Test, public RefModel {};

}  // namespace refs_fixture
