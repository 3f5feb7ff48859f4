#include "render/EngineSetUp.h"

#include <stdexcept>

namespace kzm {

void SetUpEngine(TMapEngine& engine, TRKLevel& level, const ViewRect& view)
{
    const Ref<TRKMapDimensions> dimensions = level.GetDimensions();
    if (!dimensions)
        throw std::logic_error("level without dimensions");
    // Rows asked before columns: as one call's two arguments the compiler
    // may ask in either order, and a derived record would see it.
    const std::int32_t rows = dimensions->GetRows();
    const std::int32_t columns = dimensions->GetColumns();
    engine.SetMapSize(rows, columns);
    engine.SetViewport(view.Left, view.Top, view.Right, view.Bottom);
    engine.SetTilesets(level.GetTilesets());
    engine.SetTiles(level.GetTiles());
    engine.SetLayerCount(dimensions->GetLayerCount());
}

}  // namespace kzm
