/*
 * Checks that the in-memory secret store replaces a value stored twice under one key and, when
 * built with false, refuses writes, and that an installed store is the one the process gets back.
 */
#include "app/secrets/secret_store.h"

#include <gtest/gtest.h>

TEST(SecretStoreTest, InMemoryStoreAndUnavailableStore)
{
    InMemorySecretStore store;
    EXPECT_TRUE(store.IsAvailable());
    EXPECT_FALSE(store.Load("k").has_value());
    EXPECT_TRUE(store.Store("k", "s1"));
    EXPECT_TRUE(store.Store("k", "s2"));
    EXPECT_EQ(store.Load("k").value(), "s2");
    EXPECT_TRUE(store.Remove("k"));
    EXPECT_TRUE(store.Remove("k"));  // absent is fine
    EXPECT_FALSE(store.Load("k").has_value());

    InMemorySecretStore off(false);
    EXPECT_FALSE(off.Store("k", "s"));
    EXPECT_FALSE(off.Load("k").has_value());
    EXPECT_TRUE(off.Items().empty());
}

TEST(SecretStoreTest, InstalledStoreIsTheProcessStore)
{
    auto owned = std::make_unique<InMemorySecretStore>();
    // Taken before the move, which leaves owned null.
    ISecretStore* raw = owned.get();
    SetSecretStore(std::move(owned));
    EXPECT_EQ(GetSecretStore(), raw);
    // Empties the process-wide slot for later tests.
    SetSecretStore(nullptr);
}
