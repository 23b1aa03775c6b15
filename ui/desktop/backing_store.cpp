// SPDX-License-Identifier: GPL-3.0-or-later
#include "backing_store.h"

#include <QBackingStore>
#include <QImage>
#include <QPaintDevice>
#include <QWidget>
#include <QWindow>

void PrepareBackingStore(QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    QBackingStore *store = window->backingStore();
    if (handle == nullptr || handle->isExposed() || store == nullptr)
        return;
    store->resize(window->size());
    store->beginPaint(QRegion(window->rect()));
    // Only a store that paints into a QImage is filled; the type check is what makes the cast
    // below valid.
    if (QPaintDevice *device = store->paintDevice();
        device != nullptr && device->devType() == QInternal::Image)
        static_cast<QImage *>(device)->fill(window->palette().color(QPalette::Window));
    // The painting ends without a flush, so the filled pixels stay in the store's memory.
    store->endPaint();
}
