/*
 * Makes a slider control out of three images and passes its value and enabled state to the engine
 * object. create takes the images all from disk or all from the archives, never mixed. The image
 * names are kept as the script gave them, since serialize writes them and gen needs all three to
 * make the slider again.
 */
#include "api/nodes/Slider.h"

#include "api/Api.h"
#include "api/ScriptPath.h"
#include "api/nodes/NodeRecord.h"
#include "engine/Director.h"
#include "engine/scene/Slider.h"
#include "native/JsonText.h"

namespace kova {

std::shared_ptr<Slider> Slider::create(Api& api, std::string id, std::string track, std::string fill,
                                       std::string thumb) {
    auto s = std::make_shared<Slider>(api, std::move(id));
    s->type = "Slider";
    s->initialize();
    s->img1 = std::move(track);
    s->img2 = std::move(fill);
    s->img3 = std::move(thumb);
    // Points at the node's own strings, filled just above; the parameters they came from are moved
    // from and must not be read any more.
    const std::string* images[] = {&s->img1, &s->img2, &s->img3};
    for (const std::string* image : images)
        if (!acceptScriptPath(*image, "Slider")) return nullptr;

    std::string files[3];
    bool allOnDisk = true;
    for (int i = 0; i < 3; ++i) {
        files[i] = api.FILES.lookup("image/" + *images[i]).value_or(*images[i]);
        // One file missing from disk sends all three images to the archives.
        allOnDisk = allOnDisk && api.exists()(files[i]);
    }
    std::shared_ptr<engine::Slider> control;
    if (allOnDisk) {
        FileExistence& exists = api.exists();
        control = engine::Slider::createFromFiles(api.director().textures(), exists.where(files[0]),
                                                  exists.where(files[1]), exists.where(files[2]));
    } else {
        std::shared_ptr<engine::Sprite> parts[3];
        // The archives are asked by the names as given, not by the files looked up above, and one
        // image not found there gives up the whole slider.
        for (int i = 0; i < 3; ++i)
            if (!(parts[i] = api.getSpriteFromZips(*images[i]))) return nullptr;
        control = engine::Slider::create(parts[0]->texture(), parts[1]->texture(), parts[2]->texture());
    }
    if (!control || control->empty()) return nullptr;
    control->setRange(0, 100);
    control->attachInput(&api.input());
    s->node = control;
    s->initEventHandler();
    return s;
}

std::shared_ptr<Node> Slider::gen(Api& api, const nlohmann::json& r) {
    auto track = record::text(r, "img1"), fill = record::text(r, "img2"), thumb = record::text(r, "img3");
    if (!track || !fill || !thumb) return nullptr;
    auto s = create(api, record::text(r, "id").value_or(""), *track, *fill, *thumb);
    if (!s) return nullptr;
    s->OverrideDefault(r);
    return s;
}

engine::Slider* Slider::slider() const { return dynamic_cast<engine::Slider*>(node.get()); }

double Slider::getValue() const {
    engine::Slider* control = slider();
    return control ? control->value() : 0;
}

void Slider::setValue(double v) {
    // Kept even when there is no control to take it.
    value = v;
    if (engine::Slider* control = slider()) control->setValue(static_cast<float>(v));
}

void Slider::setEnabled(bool enabled) {
    if (engine::Slider* control = slider()) control->setEnabled(enabled);
}

nlohmann::json Slider::serialize() const {
    nlohmann::json j = Node::serialize();
    j["img1"] = native::textToJson(img1);
    j["img2"] = native::textToJson(img2);
    j["img3"] = native::textToJson(img3);
    // The field, not the thumb's place: after setValue(50) and a drag to 80 this writes 50.
    j["value"] = value;
    return j;
}

}  // namespace kova
