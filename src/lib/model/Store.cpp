/*
 * The current store lives in a file-level pointer guarded by a mutex; config builds the store
 * outside the lock and only swaps the pointer under it.
 */
#include "lib/model/Store.h"

#include <mutex>

namespace qw::model {

namespace {

std::mutex store_mutex;
std::shared_ptr<Store> current_store;

}

std::shared_ptr<Store> Store::config(std::shared_ptr<BaseDBAdapter> adapter)
{
    auto store = std::make_shared<Store>(std::move(adapter));
    std::lock_guard lock(store_mutex);
    current_store = store;
    return store;
}

std::shared_ptr<Store> Store::singleton()
{
    std::lock_guard lock(store_mutex);
    return current_store;
}

} // namespace qw::model
