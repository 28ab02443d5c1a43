#include "CanvasCaches.h"

#include <memory>

#include "CanvasCachesState.h"

TCanvasCaches::TCanvasCaches(size_t Budget) : FState(std::make_unique<TState>(Budget)) {}
TCanvasCaches::~TCanvasCaches() = default;

void TCanvasCaches::SetBudget(size_t Bytes) { FState->SetBudget(Bytes); }
size_t TCanvasCaches::Budget() const { return FState->Budget(); }
size_t TCanvasCaches::Bytes() const { return FState->Bytes(); }

void TCanvasCaches::Clear() {
  const size_t budget = Budget();
  FState = std::make_unique<TState>(budget);
}
