/*
 * Builds a store and its settings on fixed paths inside one temporary folder, so a test can plant
 * a store file, create the store, read the file back and create the store again on the same data.
 */
#pragma once

#include "platform/Settings.h"
#include "store/RepoStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

namespace velmara::test {

// A store with its own settings file and store file in a temporary folder.
struct StoreFixture {
    // Declared first and so destroyed last: the folder outlives the settings and the store that
    // use it.
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<RepoStore> store;

    QString storePath() const { return dir.path() + QStringLiteral("/data/Velmara/repos.json"); }
    QString settingsPath() const { return dir.path() + QStringLiteral("/config/Velmara.ini"); }

    Settings &config()
    {
        if (!settings)
            settings = std::make_unique<Settings>(settingsPath());
        return *settings;
    }
    RepoStore &make(bool live = false)
    {
        // The store goes before the settings it was given by reference; config() then makes fresh
        // ones.
        store.reset();
        settings.reset();
        store = std::make_unique<RepoStore>(config(), RepoStore::Options{storePath(), live});
        return *store;
    }
    QByteArray fileContents() const
    {
        QFile file(storePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeFile(const QByteArray &contents) const
    {
        QDir().mkpath(QFileInfo(storePath()).path());
        QFile file(storePath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(contents);
    }
};

} // namespace velmara::test
