// A conversion asked first in a fresh process, before anything has made a unit profile, gets
// the real factor: the GPS turn rate and radius must not depend on what ran before them.
#include <gtest/gtest.h>

#include "foundation/fs/app_folders.h"
#include "foundation/process/first_use_objects.h"
#include "foundation/tests/host_folder.h"
#include "foundation/text/encoding.h"
#include "units/unit_conversion.h"

namespace {

bool Alive(FirstUseObject which) {
  return (AliveFirstUseObjects() & static_cast<uint32_t>(which)) != 0;
}

TEST(FirstUseConversion, FactorsAreRealBeforeAnyProfileExists) {
  ASSERT_FALSE(Alive(FirstUseObject::UnitFactorMaps));
  ASSERT_FALSE(Alive(FirstUseObject::UnitProfile));

  EXPECT_EQ(AngularVelocityUnitFactor(u"deg/s", u"rad/s"), 0.017453292519944444);
  EXPECT_EQ(ConvertByQuantity(1, 8, u"km", u"m"), 1000);
  EXPECT_EQ(ConvertByQuantity(100, 17, u"C", u"F"), 211.99999999999991);

  EXPECT_TRUE(Alive(FirstUseObject::UnitFactorMaps));
  EXPECT_FALSE(Alive(FirstUseObject::UnitProfile));
  EXPECT_FALSE(Exists(WStrToUtf8(CAppFolders::Instance().GetProfilesFolder()) + "units.xml"));
}

}  // namespace
