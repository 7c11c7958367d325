// The segmentation library's files live in its subfolders.
