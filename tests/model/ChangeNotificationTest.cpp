/*
 * Checks that saving and deleting records posts ModelLayerDataDidChangeNotification, with an
 * action of add, update or delete, only when the change took place. It builds a database under a
 * temporary data home and defines a model with a not-null text column. It then observes the
 * default center and runs saves that succeed, fail or happen inside bulk_update, plus a delete
 * that a trigger blocks.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/model/DBHAdapter.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "model/ScopedEnvironment.h"
#include "model/TempFolder.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationObserver.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"

using namespace qw::model;
using qw::runtime::Value;

TEST(ChangeNotification, AddUpdateAndDeleteArePostedOnlyForWhatHappened)
{
    TempFolder folder;
    // The data home points at the temporary folder before the adapter is created.
    ScopedEnvironment data_home("XDG_DATA_HOME", folder.path().string());
    auto adapter = DBHAdapter::create("t.db", Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
    auto& cls = ModelClass::define("NotifiedNote");
    auto& model = ModelClass::of(cls);
    // Making text not_null means a record without text cannot save, which gives the refused save
    // below.
    model.columns({ Value::dictionary({ { Value::symbol("text"),
        Value::dictionary({ { Value::symbol("type"), Value::symbol("string") }, { Value::symbol("not_null"), true } }) } }) });
    model.create_table();

    std::vector<std::string> actions;
    std::vector<Value> objects;
    // Each posted action and object is recorded in order; the first object is later compared with
    // the note.
    auto observer = qw::platform::NotificationCenter::default_center().observe("ModelLayerDataDidChangeNotification", Value(),
        [&](const qw::platform::Notification& notification) {
            actions.push_back(notification.user_info.asDictionary().fetch(Value::symbol("action")).asText());
            objects.push_back(notification.object);
        });

    Value note = model.create_record(Value::dictionary({ { Value::symbol("text"), "a" } }));
    ASSERT_TRUE(note.as<Record>().save());
    note.send("text=", { "b" });
    ASSERT_TRUE(note.as<Record>().save());
    EXPECT_FALSE(model.create_record().as<Record>().save());  // refused: nothing posted
    // The save inside bulk_update must post nothing, since the expected list holds only one add.
    model.bulk_update([&] { model.create_record(Value::dictionary({ { Value::symbol("text"), "quiet" } })).as<Record>().save(); });
    Value kept = model.create_record(Value::dictionary({ { Value::symbol("text"), "kept" } }));
    ASSERT_TRUE(kept.as<Record>().save());
    // The add posted for "kept" is dropped, so only the note's own events stay to be compared.
    actions.pop_back();
    objects.pop_back();
    // The trigger aborts deleting the row whose text is 'kept', so delete_record returns false for
    // it.
    adapter->build_sql_context("create_table",
        "CREATE TRIGGER keep BEFORE DELETE ON notified_notes WHEN old.text = 'kept' BEGIN SELECT RAISE(ABORT, 'kept'); END;").execute();
    EXPECT_EQ(kept.as<Record>().delete_record(), Value(false));  // refused: nothing posted
    EXPECT_EQ(note.as<Record>().delete_record(), Value(true));

    EXPECT_EQ(actions, (std::vector<std::string> { "add", "update", "delete" }));
    ASSERT_EQ(objects.size(), 3u);
    // The first posted object is the note itself, checked by identity, not equality.
    EXPECT_TRUE(objects[0].identical(note));
}
