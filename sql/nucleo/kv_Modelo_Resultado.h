#pragma once
// The console's result grid model: the rows of a cursor, read block by block as the view scrolls
// (canFetchMore/fetchMore) or as the navigation asks, so a result of any size opens at once. The
// rows read are kept for scrolling back. Main thread only.
#include <QAbstractTableModel>
#include <memory>

#include "sql/nucleo/kv_Cursor.h"

class TModelo_Resultado : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int wBloco = 256;

  explicit TModelo_Resultado(QObject *wPai = nullptr);
  ~TModelo_Resultado() override;

  // Takes the cursor and reads its first block. Raises TErro_Dados from that read (the model then
  // stays closed).
  void Abrir(std::unique_ptr<TCursor_Linhas> wCursor);
  void Fechar();
  bool Ativo() const { return wCursor_ != nullptr; }
  const QList<TCampo> &Campos() const;
  // Rows read so far; true once the cursor has given its last.
  int Linhas_Lidas() const { return int(wLinhas_.size()); }
  bool Fim_Lido() const { return wFim_; }
  // Reads until row wLinha (from 0) is there or the rows end; true when it is there. Raises
  // TErro_Dados when the cursor fails.
  bool Garantir(int wLinha);
  // Reads every row that is left.
  void Ler_Tudo();
  const QList<QVariant> &Linha(int wLinha) const { return wLinhas_.at(wLinha); }
  // While paused (the session runs another statement) the view's scrolling reads no rows.
  void Pausar(bool wPausa) { wPausa_ = wPausa; }
  // The cursor the rows come from (null when closed); it has given Linhas_Lidas() rows to the model.
  TCursor_Linhas *Cursor() const { return wCursor_.get(); }

  int rowCount(const QModelIndex &wPai = QModelIndex()) const override;
  int columnCount(const QModelIndex &wPai = QModelIndex()) const override;
  QVariant data(const QModelIndex &wIndice, int wPapel = Qt::DisplayRole) const override;
  QVariant headerData(int wSecao, Qt::Orientation wOrientacao, int wPapel = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex &wPai) const override;
  void fetchMore(const QModelIndex &wPai) override;

  // The text a cell shows: dates in the regional short formats, numbers with the regional decimal
  // separator, NULL as nothing.
  static QString Texto_Celula(const TCampo &wCampo, const QVariant &wValor);

 signals:
  // Reading more rows while scrolling failed; the rows read so far stay.
  void Falha_Leitura(const QString &wMensagem);

 private:
  void Ler(int wQuantas);

  std::unique_ptr<TCursor_Linhas> wCursor_;
  QList<QList<QVariant>> wLinhas_;
  bool wFim_ = true;
  bool wPausa_ = false;
};
