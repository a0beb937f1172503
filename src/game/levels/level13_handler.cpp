// The axe level's HUD at its start.
#include "game/levels/level13_handler.h"

#include "game/ui/ui_manager.h"

void Level13Handler::Start() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    for (const Ref<SceneObject>* o : {&ui->AxeBack, &ui->AxeButton, &ui->BrakkaHealth})
        if (SceneObject* s = o->get()) s->SetActive(true);
}
