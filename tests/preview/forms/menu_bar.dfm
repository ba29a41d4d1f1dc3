object MenuForm: TMenuForm
  Left = 0
  Top = 0
  Caption = 'MenuForm'
  ClientHeight = 200
  ClientWidth = 300
  Color = clBtnFace
  Font.Height = -12
  Font.Name = 'DejaVu Sans'
  Menu = MainMenu1
  object Button1: TButton
    Left = 20
    Top = 20
    Width = 100
    Height = 30
    Caption = 'Press'
  end
  object Bottom: TPanel
    Left = 0
    Top = 160
    Width = 300
    Height = 40
    Align = alBottom
  end
  object MainMenu1: TMainMenu
    Left = 200
    Top = 20
    object FileItem: TMenuItem
      Caption = '&File'
      object OpenItem: TMenuItem
        Caption = '&Open'
      end
    end
    object HelpItem: TMenuItem
      Caption = '&Help'
    end
  end
end
