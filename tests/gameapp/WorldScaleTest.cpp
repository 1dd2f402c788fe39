// The scripts' zoom reaches the application, which then eases and publishes from the scale they set.
#include "GameAppTestSupport.h"

namespace
{

using WorldScaleTest = apptest::GameAppFixture;

TEST_F(WorldScaleTest, ScriptsSetTheApplicationsCurrentAndSavedZoom)
{
	start();
	runScript("setWorldScale(1.5)");
	EXPECT_EQ(app->getWorldScale(), 1.5f);
	EXPECT_EQ(app->getSavedWorldScale(), 1.5f);
	EXPECT_EQ(app->getHost()->getWorldScale(), 1.5f);
}

} // namespace
