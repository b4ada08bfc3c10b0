// Draw order and the null device: culling, opaque front to back, transparent back to
// front, and handles that stay safe after their resource is gone.
#include "engine/render/draw_order.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/null_render_device.h"
#include "engine/render/primitives.h"

namespace engine {
namespace {

// Checks BuildDrawOrder and NullRenderDevice on hand-built lists, without a GPU. SetUp uploads one
// box, Add appends items that use it, and Order sorts the list with a callback that asks the
// device whether a handle is live. The resulting order holds positions in list_.items, so the
// expected vectors refer to the order of the Add calls.
class DrawOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The quiet setting lives outside the fixture, so TearDown has to switch it back for tests
    // that run later.
    log::SetQuiet(true);
    box_ = device_.UploadMesh(MakeBox());
    // A fatal failure in SetUp keeps the test body from running with a useless handle.
    ASSERT_TRUE(device_.IsValid(box_));
  }
  void TearDown() override { log::SetQuiet(false); }

  void Add(float z, bool transparent, float x = 0.0f) {
    RenderItem item;
    item.mesh = box_;
    item.material.alphaBlend = transparent;
    item.model = glm::translate(glm::mat4(1.0f), glm::vec3(x, 0, z));
    list_.items.push_back(item);
  }
  DrawOrder Order() {
    return BuildDrawOrder(list_, 1.0f, [this](MeshHandle h) -> std::optional<Bounds> {
      // No bounds means the mesh cannot be drawn, and the item is then counted as skipped, not
      // culled.
      if (!device_.IsValid(h)) return std::nullopt;
      return MakeBox().ComputeBounds();
    });
  }

  NullRenderDevice device_;
  MeshHandle box_;
  RenderList list_;
};

TEST_F(DrawOrderTest, OpaqueNearToFarThenTransparentFarToNear) {
  Add(30, true);   // 0
  Add(10, false);  // 1
  Add(20, true);   // 2
  Add(5, false);   // 3
  Add(40, true);   // 4
  Add(25, false);  // 5
  const DrawOrder o = Order();
  // By depth, the opaque items 3, 1, 5 sit at z = 5, 10, 25 and the transparent ones 4, 0, 2 at
  // 40, 30, 20.
  EXPECT_EQ(o.opaque, (std::vector<std::uint32_t>{3, 1, 5}));
  EXPECT_EQ(o.transparent, (std::vector<std::uint32_t>{4, 0, 2}));
}

TEST_F(DrawOrderTest, CullsWhatIsOutOfViewAndSkipsWhatCannotBeDrawn) {
  Add(10, false);          // drawn
  Add(-10, false);         // behind the camera
  Add(10, false, 500.0f);  // far to the side
  Add(10, false);
  // The scale replaces the translation that Add set, so no size is left to draw.
  list_.items.back().model = glm::scale(glm::mat4(1.0f), glm::vec3(0.0f));  // hidden by zero scale
  Add(10, false);
  list_.items.back().mesh = MeshHandle{42, 1};  // never uploaded
  const DrawOrder o = Order();
  EXPECT_EQ(o.opaque, (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(o.culled, 2);
  EXPECT_EQ(o.skipped, 2);

  // The device must reach the same verdicts as BuildDrawOrder: 1 drawn + 2 culled + 2 skipped = 5
  // submitted. The one box has six faces of two triangles, hence 12.
  device_.DrawScene(list_, {640, 480});
  const RenderStats s = device_.Stats();
  EXPECT_EQ(s.itemsSubmitted, 5);
  EXPECT_EQ(s.itemsDrawn, 1);
  EXPECT_EQ(s.itemsCulled, 2);
  EXPECT_EQ(s.itemsSkipped, 2);
  EXPECT_EQ(s.triangles, 12);
}

TEST_F(DrawOrderTest, DestroyedHandlesStayInvalidWhenTheirSlotIsReused) {
  device_.DestroyMesh(box_);
  EXPECT_FALSE(device_.IsValid(box_));
  const MeshHandle again = device_.UploadMesh(MakeSphere());
  EXPECT_EQ(again.index, box_.index);  // the slot is reused...
  EXPECT_NE(again, box_);              // ...under a new generation
  EXPECT_TRUE(device_.IsValid(again));
  EXPECT_FALSE(device_.IsValid(box_));
  // If the index alone were checked, this would overwrite the sphere now in the slot.
  EXPECT_FALSE(device_.UpdateMesh(box_, MakeBox()));
  device_.DestroyMesh(box_);  // destroying a stale handle does nothing
  EXPECT_TRUE(device_.IsValid(again));
  EXPECT_FALSE(device_.IsValid(MeshHandle{}));
}

TEST_F(DrawOrderTest, BadResourcesGiveNullHandles) {
  MeshData broken = MakeBox();
  // Index 1000 points past the box's vertices, and the extra entry also leaves 37 indices, not a
  // multiple of three.
  broken.indices.push_back(1000);
  EXPECT_TRUE(device_.UploadMesh(broken).IsNull());
  EXPECT_FALSE(device_.UpdateMesh(box_, broken));
  EXPECT_TRUE(device_.UploadMesh(MeshData{}).IsNull());

  struct Case {
    Image image;
    const char* problem;
  };
  Image shortPixels(4, 4, 4);
  // A 4x4 image with 4 channels needs 4 * 4 * 4 = 64 bytes, so its size no longer matches its
  // pixels.
  shortPixels.pixels.resize(10);
  const Case cases[] = {{Image{}, "size 0x0"}, {Image(2, 2, 3), "3 channels"}, {shortPixels, "10 bytes, 64 expected"}};
  for (const Case& c : cases) {
    EXPECT_NE(ValidateTextureImage(c.image).find(c.problem), std::string::npos) << ValidateTextureImage(c.image);
    EXPECT_TRUE(device_.UploadTexture(c.image).IsNull());
  }
  const TextureHandle t = device_.UploadTexture(MakeCheckerImage(8, 2, {1, 1, 1, 1}, {0, 0, 0, 1}));
  EXPECT_TRUE(device_.IsValid(t));
  EXPECT_TRUE(device_.UploadTexture(Image(8, 8, 1)).generation != 0);  // single-channel is fine
}

}  // namespace
}  // namespace engine
