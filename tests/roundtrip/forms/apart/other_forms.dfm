object Form1: TForm1
  Left = 200
  Top = 120
  Width = 400
  Height = 300
  Caption = 'Items'
  object ItemsGrid: TDBGrid
    Left = 8
    Top = 8
    Width = 380
    Height = 200
    DataSource = MastData.ItemsSource
    PopupMenu = GridMenu
    TabOrder = 0
  end
  object Edit1: TEdit
    Left = 8
    Top = 216
    Width = 120
    Height = 21
    PopupMenu = Shared.EditMenu
    TabOrder = 1
  end
  object GridMenu: TPopupMenu
    Left = 200
    Top = 216
    object Refresh1: TMenuItem
      Caption = '&Refresh'
    end
  end
end
