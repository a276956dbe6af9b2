// The handset's light from the game's: the record its shader is lit with and the tint of the
// plain handset, eased frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "phone/shell/HandsetLight.h"
#include "tests/native/TestSupport.h"

namespace {

// The camera looking north, level, the sun where the row puts it.
GameLight Looking(float sunX, float sunY, float sunZ, float red = 0.4f, float green = 0.4f, float blue = 0.4f) {
  return GameLight{{sunX, sunY, sunZ}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {red, green, blue}};
}

struct SunRow {
  const char* name;
  GameLight light;
  float direction[3];  // x right, y up, z towards the viewer
  float elevation;
};

class LightRecord : public ::testing::TestWithParam<SunRow> {};

TEST_P(LightRecord, TurnsTheSunIntoTheViewersFrame) {
  const SunRow& row = GetParam();
  const PhoneHud::LightRecord r = HandsetLight::Record(row.light);
  EXPECT_TRUE(r.valid);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.direction[i], row.direction[i], 1e-5f) << i;
  EXPECT_EQ(r.direction[3], 0.0f);
  EXPECT_NEAR(r.sun[3], row.elevation, 1e-5f);
  EXPECT_FLOAT_EQ(r.sun[0], 1.0f);
  EXPECT_FLOAT_EQ(r.sun[1], 0.95f);
  EXPECT_FLOAT_EQ(r.sun[2], 0.86f);
}

// The camera looks north (forward +y): a sun in the east lies to the viewer's left by the
// record's sign, one behind the camera (south) faces the viewer.
INSTANTIATE_TEST_SUITE_P(
    Suns, LightRecord,
    ::testing::Values(SunRow{"overhead", Looking(0, 0, 1), {0, 1, 0}, 1.0f},
                      SunRow{"east_on_the_horizon", Looking(1, 0, 0), {-1, 0, 0}, 0.0f},
                      SunRow{"behind_the_camera_low", Looking(0, -0.9f, 0.2f), {0, 0.2f, 0.9f}, 0.4f},
                      SunRow{"below_the_horizon", Looking(0, 0.6f, -0.8f), {0, -0.8f, -0.6f}, 0.0f}),
    ::testsupport::RowName<SunRow>);

TEST(LightRecord, HoldsTheAmbientLightWithinItsRangeAndShiftsTheStudioWithTheCamera) {
  GameLight light = Looking(0, 0, 1, 0.0f, 0.5f, 3.0f);
  // Looking east and a little down.
  light.forward[0] = 0.96f;
  light.forward[1] = 0.0f;
  light.forward[2] = -0.28f;
  const PhoneHud::LightRecord r = HandsetLight::Record(light);
  EXPECT_FLOAT_EQ(r.ambient[0], 0.03f);
  EXPECT_FLOAT_EQ(r.ambient[1], 0.5f);
  EXPECT_FLOAT_EQ(r.ambient[2], 1.0f);
  EXPECT_EQ(r.ambient[3], 0.0f);
  EXPECT_NEAR(r.environment[0], -0.25f, 1e-5f);  // a quarter turn round the studio
  EXPECT_NEAR(r.environment[1], std::asin(0.28f) * 0.3f, 1e-5f);
  EXPECT_FLOAT_EQ(r.environment[2], 1.0f);
  EXPECT_EQ(r.environment[3], 0.0f);
}

// The plain handset's tint after many frames: where it settles.
void HandsetLightSettle(float rgb[3], const PhoneHud::LightRecord& r) {
  for (int i = 0; i < 200; ++i) HandsetLight::Smooth(rgb, r, 0.033f);
}

TEST(PlainHandsetTint, IsFullUnderABrightAmbientAndAHighSunAndDimAtNight) {
  float day[3] = {0.5f, 0.5f, 0.5f};
  HandsetLightSettle(day, HandsetLight::Record(Looking(0, 0, 1, 0.8f, 0.8f, 0.8f)));
  for (float c : day) EXPECT_NEAR(c, 1.0f, 1e-4f);
  float night[3] = {1, 1, 1};
  HandsetLightSettle(night, HandsetLight::Record(Looking(0, 0, -1, 0.05f, 0.05f, 0.08f)));
  // Brightness 0.05 x 0.9 + 0.22 over an ambient whose blue leads: blue keeps its lead.
  const float base = 0.08f * 0.9f + 0.22f;
  EXPECT_NEAR(night[2], base, 1e-4f);
  EXPECT_NEAR(night[0], (0.05f * 0.3f / 0.08f + 0.7f) * base, 1e-4f);
  EXPECT_LT(night[0], night[2]);
}

TEST(PlainHandsetTint, EasesAThirdOfTheWayEachTenthOfASecondAndAllTheWayAfterAThird) {
  const PhoneHud::LightRecord day = HandsetLight::Record(Looking(0, 0, 1, 0.8f, 0.8f, 0.8f));
  float rgb[3] = {0.4f, 0.4f, 0.4f};
  HandsetLight::Smooth(rgb, day, 0.1f);
  EXPECT_NEAR(rgb[0], 0.4f + 0.6f * 0.3f, 1e-5f);
  HandsetLight::Smooth(rgb, day, 0.5f);
  EXPECT_FLOAT_EQ(rgb[0], 1.0f);
  HandsetLight::Smooth(rgb, day, 0.0f);
  EXPECT_FLOAT_EQ(rgb[0], 1.0f);
}

TEST(PlainHandsetTint, ALightThatIsNotANumberLeavesTheTintAsItWas) {
  GameLight broken = Looking(0, 0, 1);
  broken.ambient[1] = std::numeric_limits<float>::quiet_NaN();
  float rgb[3] = {0.6f, 0.6f, 0.6f};
  HandsetLight::Smooth(rgb, HandsetLight::Record(broken), 0.033f);
  for (float c : rgb) EXPECT_FALSE(std::isnan(c));
  EXPECT_EQ(HandsetLight::TintColour(rgb) >> 24, 0xFFu);
}

TEST(PlainHandsetTint, IsAnOpaqueColourOfTheFactorsTruncated) {
  const float mixed[3] = {1.0f, 0.5f, 0.999f};
  EXPECT_EQ(HandsetLight::TintColour(mixed), 0xFFFF7FFEu);
  const float outOfRange[3] = {2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
  EXPECT_EQ(HandsetLight::TintColour(outOfRange), 0xFFFF0000u);
}

}  // namespace
